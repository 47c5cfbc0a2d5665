/*
 * Checks how the comma-separated port setting text is split into the line parameters (baud,
 * parity, data bits, stop bits) and a frame layout, and how check() names the columns of a value
 * the port cannot use. ScaleSettings::fromVars gathers the scale globals from a VarStore, with
 * defaults for absent ones. The key table test pins the order, names and default values of those
 * globals.
 */
#include "scale/core/port_setting.h"

#include <gtest/gtest.h>

#include "scale/core/scale_settings.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

TEST(PortSetting, DefaultText) {
  PortSetting s = PortSetting::parse(kDefaultPortSetting);
  EXPECT_EQ(s.line.baud, 9600);
  EXPECT_EQ(s.line.parity, 'E');
  EXPECT_EQ(s.line.dataBits, 7);
  EXPECT_EQ(s.line.stopBits, 1);
  EXPECT_EQ(s.frame.startChar, 2);
  EXPECT_EQ(s.frame.headerLength, 5);
  EXPECT_EQ(s.frame.weightLength, 5);
  // An empty text from check() means usable; modeString puts COM and the given port number in
  // front of the line parameters.
  EXPECT_EQ(s.check(), "");
  EXPECT_EQ(s.modeString(1), "COM1:9600,E,7,1");
}

TEST(PortSetting, AllFiveBaudDigitsReachThePort) {
  PortSetting s = PortSetting::parse("19200,n,8,2,013,004,006");
  EXPECT_EQ(s.line.baud, 19200);
  // A lower-case parity letter is taken in capitals.
  EXPECT_EQ(s.line.parity, 'N');
  EXPECT_EQ(s.modeString(2), "COM2:19200,N,8,2");
  EXPECT_EQ(s.frame.startChar, 13);
  // Frame length is header plus weight: 4 + 6 = 10.
  EXPECT_EQ(s.frame.frameLength(), 10);
  EXPECT_EQ(s.check(), "");
}

TEST(PortSetting, SettingsThePortCannotUse) {
  const struct {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"", "baud"},
      {"00000,E,7,1,002,005,005", "baud"},
      {"09600,X,7,1,002,005,005", "column 7"},
      {"09600,E,9,1,002,005,005", "column 9"},
      {"09600,E,4,1,002,005,005", "column 9"},
      {"09600,E,7,3,002,005,005", "column 11"},
      {"09600,E,7,1,300,005,005", "columns 13-15"},
      {"09600,E,7,1,002,000,005", "columns 17-19"},
      {"09600,E,7,1,002,005", "columns 21-23"},  // cut short: weight length 0
  };
  // Columns are positions in the fixed-width text: baud 1-5, parity 7, data bits 9, stop bits 11,
  // start character 13-15, header 17-19, weight 21-23; both 4 and 9 data bits are refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why = PortSetting::parse(c.text).check();
    EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
  }
}

TEST(ScaleSettings, GlobalsWithDefaultsForAbsentOnes) {
  VarStore store;
  // An empty store yields the default setting in every port, /dev/ttyS0 to /dev/ttyS3 and a 300 ms
  // poll interval.
  ScaleSettings d = ScaleSettings::fromVars(store);
  EXPECT_EQ(d.ports[3], kDefaultPortSetting);
  EXPECT_EQ(d.devices[0], "/dev/ttyS0");
  EXPECT_EQ(d.devices[3], "/dev/ttyS3");
  EXPECT_EQ(d.defaultPortNumber(), 1);
  EXPECT_FALSE(d.manualAcceptance());
  EXPECT_FALSE(d.signFromStatus());
  EXPECT_FALSE(d.zeroFirst());
  EXPECT_EQ(d.stableCount(), 3);
  EXPECT_EQ(d.statBitPosition(), 3);
  EXPECT_EQ(d.pollInterval().count(), 300);

  // Only the leading character is read, so "3x" gives port 3.
  store.set("CCPORT", "3x");
  store.set("CWREAD", "2 (by hand)");  // settings compare as prefixes
  // The lower-case name is still found.
  store.set("cminus", "1");
  store.set("CZEROW", "1");
  store.set("CSTABLE", 5.0);  // a number is taken as its text
  // A negative interval becomes 0.
  store.set("NINTERV", "-20");
  // Global names count from 1 and the arrays from 0, so CDEVICE2 lands in devices[1].
  store.set("CDEVICE2", "/dev/ttyUSB0");
  store.set("CCPORT2", "19200,N,8,1,002,004,006");
  ScaleSettings s = ScaleSettings::fromVars(store);
  EXPECT_EQ(s.defaultPortNumber(), 3);
  EXPECT_TRUE(s.manualAcceptance());
  EXPECT_TRUE(s.signFromStatus());
  EXPECT_TRUE(s.zeroFirst());
  EXPECT_EQ(s.stableCount(), 5);
  EXPECT_EQ(s.pollInterval().count(), 0);
  EXPECT_EQ(s.devices[1], "/dev/ttyUSB0");
  EXPECT_EQ(s.ports[1], "19200,N,8,1,002,004,006");

  // Out of range, empty, a leading space or a letter all give port 0.
  for (const char* v : {"5", "0", "", " 1", "a"}) {
    store.set("CCPORT", v);
    EXPECT_EQ(ScaleSettings::fromVars(store).defaultPortNumber(), 0) << v;
  }
}

TEST(ScaleSettings, KeyTableNamesEveryGlobalOnce) {
  // Formulas and the settings dialog know these names; a rename must show.
  const char* want[][3] = {
      {"Port#1", "CCPORT1", "09600,E,7,1,002,005,005"},
      {"Port#2", "CCPORT2", "09600,E,7,1,002,005,005"},
      {"Port#3", "CCPORT3", "09600,E,7,1,002,005,005"},
      {"Port#4", "CCPORT4", "09600,E,7,1,002,005,005"},
      {"Default", "CCPORT", "1"},
      {"W.Read", "CWREAD", "1"},
      {"Minus", "CMINUS", "0"},
      {"Stable", "CSTABLE", "3"},
      {"Timer", "NINTERV", "300"},
      {"StatBit", "CTLDST", "3"},
      {"Zero", "CZEROW", "0"},
      {"Device1", "CDEVICE1", "/dev/ttyS0"},
      {"Device2", "CDEVICE2", "/dev/ttyS1"},
      {"Device3", "CDEVICE3", "/dev/ttyS2"},
      {"Device4", "CDEVICE4", "/dev/ttyS3"},
  };
  // The count is checked first so the loop cannot index past the table.
  ASSERT_EQ(std::size(want), kScaleCommKeys.size());
  for (std::size_t i = 0; i < kScaleCommKeys.size(); ++i) {
    EXPECT_EQ(kScaleCommKeys[i].key, want[i][0]);
    EXPECT_EQ(kScaleCommKeys[i].global, want[i][1]);
    EXPECT_EQ(kScaleCommKeys[i].defaultValue, want[i][2]);
  }
}

}  // namespace
}  // namespace wb
