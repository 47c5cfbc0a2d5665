/*
 * Tests the station settings file: LoadSettings reads it into globals, writes back any missing
 * keys with their defaults and records the resolved path in VARFILE, while SAVEINI and
 * saveSettingKeys later write chosen globals to that same path, so each saving test loads first.
 * The settingKeys table ties each section/key pair to a global, a default and whether SAVEINI
 * writes it, and the tests pin its order and contents. Rewrites must keep hand comments, unknown
 * sections, stray lines, key spelling and line endings. Unreadable, oversized or unwritable files
 * still leave defaults in the globals and refuse to save. ReadScreenKey, the prefix compares and
 * settingText are checked alongside.
 */
#include "shell/core/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "shell/core/ini_file.h"
#include "storage/core/text.h"
#include "test_support.h"

namespace wb {
namespace {

using test::ScratchDir;
using test_support::readFile;
using test_support::ShellTest;
using test_support::writeFile;
using namespace std::string_literals;

class Settings : public ShellTest {
 protected:
  // Parses the file back so tests compare values rather than raw text; a failed load fails the
  // test but still returns the empty IniFile.
  IniFile reread(const std::string& path) {
    IniFile ini;
    EXPECT_TRUE(ini.load(path));
    return ini;
  }
  ScratchDir dir;
};

// The names formulas and templates see, in load order: a rename or a
// reordering must show up here.
TEST_F(Settings, KeyTableListsEveryGlobalInLoadOrder) {
  std::vector<std::string> globals;
  std::set<std::string> keys;
  for (const SettingKey& k : settingKeys()) {
    globals.push_back(k.global);
    // Section/key pairs must be unique ignoring case, and looking a global up by its lower-case
    // name must return this very table entry, so lookup ignores case.
    EXPECT_TRUE(keys.insert(upper(std::string(k.section) + "/" + k.key)).second) << k.key;
    EXPECT_EQ(findSettingKey(lower(k.global)), &k);
  }
  const std::vector<std::string> expected = {
      "CHLINE",  "CHADDR1",  "CHADDR2",  "CHADDR3",    "CHTAXID",     "CHBRANCH",  "CFONT0",  "CWIDTH0", "CHEIGHT0",
      "CFONT1",  "CWIDTH1",  "CHEIGHT1", "CFONT2",     "CWIDTH2",     "CHEIGHT2",  "CFONT3",  "CWIDTH3", "CHEIGHT3",
      "CFONT4",  "CWIDTH4",  "CHEIGHT4", "CFONT5",     "CWIDTH5",     "CHEIGHT5",  "CFONT6",  "CWIDTH6", "CHEIGHT6",
      "CPEN1",   "CPEN2",    "CPEN3",    "NFONTRATIO", "CDRV1",       "CDRV2",     "CDRV3",   "CDRV4",   "CCPORT1",
      "CCPORT2", "CCPORT3",  "CCPORT4",  "CCPORT",     "CWREAD",      "CMINUS",    "CSTABLE", "NINTERV", "CTLDST",
      "CZEROW",  "CPLENGHT", "TMPORT",   "TPORT",      "CIOADDR",     "CIOADD1",   "CIOADD2", "CIOADD3", "CIOADD4",
      "CPPORT",  "CDEVICE1", "CDEVICE2", "CDEVICE3",   "CDEVICE4",    "CSYSSOUND", "CPAGEL",  "CAUDITR", "CPRINTER",
      "CPRNFAC", "CORCTRL",  "CTRACK",   "CTRACKKEY",  "CCALCULATOR", "CEDITOR",   "CDECCOR", "CPAYCASE"};
  EXPECT_EQ(globals, expected);
  // VARFILE is a global the loader sets but not a setting key.
  EXPECT_EQ(findSettingKey("VARFILE"), nullptr);
}

// These eleven keys are read at load but SAVEINI leaves their file values alone even after the
// globals change, as the test below shows for Stable, Timer, Order, Track and Payment.
TEST_F(Settings, SaveiniLeavesExactlyTheseKeys) {
  std::set<std::string> notSaved;
  for (const SettingKey& k : settingKeys()) {
    if (!k.savedBySaveini) notSaved.insert(k.key);
  }
  EXPECT_EQ(notSaved, (std::set<std::string>{"Ratio", "W.Read", "Minus", "Stable", "Timer", "StatBit", "Zero", "Order",
                                             "Track", "Payment", "TrackKey"}));
}

// With no file present LoadSettings creates one holding every key at its default, and the globals
// carry the same text; CPRNFAC and NFONTRATIO are skipped there because they load as numbers.
TEST_F(Settings, FirstStartWritesEveryKeyWithItsDefaultInOrder) {
  const std::string path = dir / "TRUCK.INI";
  ASSERT_TRUE(LoadSettings(path));
  EXPECT_EQ(vars().text("VARFILE"), path);

  IniFile ini = reread(path);
  for (const SettingKey& k : settingKeys()) {
    EXPECT_EQ(ini.get(k.section, k.key), settingDefault(k)) << k.key;
    if (std::string(k.global) != "CPRNFAC" && std::string(k.global) != "NFONTRATIO") {
      EXPECT_EQ(vars().text(k.global), settingDefault(k)) << k.global;
    }
  }
  EXPECT_EQ(vars().get("CPRNFAC"), Value(2.0));
  EXPECT_EQ(vars().get("NFONTRATIO"), Value(1.0));
  EXPECT_EQ(vars().text("CDRV1"), "C:\\WBSYS\\");
  EXPECT_EQ(vars().text("CDRV3"), "A:\\");
  EXPECT_EQ(vars().text("CDEVICE2"), "/dev/ttyS1");
  EXPECT_EQ(vars().text("CTRACKKEY"), "7261");
  EXPECT_FALSE(vars().text("CCALCULATOR").empty());
  EXPECT_FALSE(vars().text("CEDITOR").empty());

  // Each section header must appear at or after the previous one, and the "[Data]\r\nName=" needle
  // also shows CR LF endings and Name as the first key.
  const std::string text = readFile(path);
  std::size_t last = 0;
  for (const char* section :
       {"[Data]\r\nName=", "[Font]\r\nFont0=MS Sans Serif\r\n", "[Path]", "[Comm]", "[Misc]", "[Calc]"}) {
    std::size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos) << section;
    EXPECT_GE(at, last) << section;
    last = at;
  }
  EXPECT_NE(text.find("Table=C:\\WBSYS\\\r\n"), std::string::npos);
  EXPECT_NE(text.find("Port#1=09600,E,7,1,002,005,005\r\n"), std::string::npos);
  // Thai placeholders are written in Windows-874.
  EXPECT_NE(text.find(th("บริษัท")), std::string::npos);

  // A second start changes nothing.
  ASSERT_TRUE(LoadSettings(path));
  // Loading a complete file adds nothing, so its bytes stay identical.
  EXPECT_EQ(readFile(path), text);
}

// The hand-written file spells its section "[DATA]" and its key "NAME", so section and key names
// are matched ignoring case.
TEST_F(Settings, MissingKeysAreAddedAndEverythingElseSurvives) {
  const std::string path = dir / "TRUCK.INI";
  const std::string original =
      "; written by hand\r\n"
      "[DATA]\r\n"
      "NAME=\xA1\xA2 Station\r\n"
      "Fax=02-000-0000\r\n"
      "[Comm]\r\n"
      "Stable=7\r\n"
      "Timer=150\r\n"
      "StatBit=3\r\n"
      "[Misc]\r\n"
      "Order=1\r\n"
      "Track=7261\r\n"
      "Factor=1.5\r\n"
      "\r\n"
      "[OtherProgram]\r\n"
      "Key=value with = sign\r\n"
      "garbage line \x01\xFF\r\n"
      "[Calc]\r\n"
      "Payment=3\r\n";
  writeFile(path, original);
  ASSERT_TRUE(LoadSettings(path));
  EXPECT_EQ(vars().text("CHLINE"), "\xA1\xA2 Station");
  EXPECT_EQ(vars().text("CSTABLE"), "7");
  EXPECT_EQ(vars().text("CPAYCASE"), "3");
  // Factor is read as a number, 1.5, not kept as text.
  EXPECT_EQ(vars().get("CPRNFAC"), Value(1.5));

  // The settings dialog changes globals, including keys SAVEINI leaves alone.
  vars().set("CHLINE", "New name");
  vars().set("CSTABLE", "9");
  vars().set("NINTERV", "999");
  vars().set("CORCTRL", "0");
  vars().set("CTRACK", "0");
  vars().set("CPAYCASE", "1");
  vars().set("CPRNFAC", 2.0);
  vars().set("CSYSSOUND", "N");
  // CHLINE and CSYSSOUND are written back; CSTABLE, CORCTRL, CTRACK and CPAYCASE changed too, yet
  // Stable, Order, Track and Payment keep 7, 1, 7261 and 3 because SAVEINI skips those keys.
  ASSERT_TRUE(SAVEINI());

  const std::string text = readFile(path);
  IniFile ini = reread(path);
  EXPECT_EQ(ini.get("Data", "Name"), "New name");
  EXPECT_EQ(ini.get("Misc", "Sound"), "N");
  // The numeric global 2.0 is written as "2.0".
  EXPECT_EQ(ini.get("Misc", "Factor"), "2.0");
  EXPECT_EQ(ini.get("Comm", "Stable"), "7");
  EXPECT_EQ(ini.get("Comm", "Timer"), "150");
  EXPECT_EQ(ini.get("Misc", "Order"), "1");
  EXPECT_EQ(ini.get("Misc", "Track"), "7261");
  EXPECT_EQ(ini.get("Calc", "Payment"), "3");
  // Ratio was missing from the file, so the load added it with its default "1".
  EXPECT_EQ(ini.get("Font", "Ratio"), "1");

  // Every original line except the changed ones is still there, in order.
  std::size_t at = 0;
  for (const std::string line :
       {"; written by hand\r\n[DATA]\r\n", "Fax=02-000-0000\r\n", "[Comm]\r\nStable=7\r\nTimer=150\r\n",
        "[Misc]\r\nOrder=1\r\nTrack=7261\r\n", "\r\n[OtherProgram]\r\nKey=value with = sign\r\n",
        "garbage line \x01\xFF\r\n[Calc]\r\nPayment=3\r\n"}) {
    // Searching from the end of the previous match proves the surviving chunks stay in their
    // original order, not just present.
    std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found + line.size();
  }
  EXPECT_NE(text.find("NAME=New name\r\n"), std::string::npos);  // the file's spelling is kept
}

// One text is written to both Ratio and Factor, and each is expected to load differently.
struct NumberCase {
  const char* text;
  double ratio;   // NFONTRATIO from "Ratio"
  double factor;  // CPRNFAC from "Factor"
};

TEST_F(Settings, RatioAndFactorLoadAsNumbers) {
  // Factor takes the leading number and 0 when there is none: " 2.0" gives 2, "+4x" gives 4, "abc"
  // and "" give 0. Ratio takes the absolute value and falls back to 1 in these cases when that is
  // below 1: "-3" gives 3, while "0.5", "-0.25" and "0" all give 1.
  const NumberCase cases[] = {
      {"0", 1, 0},    {"-3", 3, -3},   {"1.5", 1.5, 1.5}, {"abc", 1, 0},       {"", 1, 0},
      {" 2.0", 2, 2}, {"0.5", 1, 0.5}, {"+4x", 4, 4},     {"-0.25", 1, -0.25},
  };
  for (const NumberCase& c : cases) {
    // Clearing the store keeps one case's globals from leaking into the next.
    vars().clear();
    writeFile(dir / "n.ini", "[Font]\r\nRatio="s + c.text + "\r\n[Misc]\r\nFactor=" + c.text + "\r\n");
    LoadSettings(dir / "n.ini");
    EXPECT_EQ(vars().get("NFONTRATIO"), Value(c.ratio)) << '"' << c.text << '"';
    EXPECT_EQ(vars().get("CPRNFAC"), Value(c.factor)) << '"' << c.text << '"';
    // The file keeps what the administrator wrote.
    EXPECT_EQ(reread(dir / "n.ini").get("Font", "Ratio"), trim(c.text));
  }
}

// Each case must still load successfully, fill defaults, add missing keys and keep every original
// line: no text at all, no '=' anywhere, all 256 byte values twice, a two-million-character line,
// an unclosed header, stray brackets and equals signs, and a leading UTF-8 BOM.
TEST_F(Settings, GarbledFilesGiveDefaultsAndNeverCrash) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string cases[] = {
      "",
      "no equals sign anywhere",
      allBytes + allBytes,
      "[Data]\n" + std::string(2'000'000, 'x') + "\nName\n",
      "[Data\r\nName=unclosed header\r\n",
      "\r\r\r\n\n[\n]\n=\n==\n[]\nName=x\n",
      "\xEF\xBB\xBF[Data]\r\nBranch=042\r\n",
  };
  for (const std::string& content : cases) {
    vars().clear();
    writeFile(dir / "g.ini", content);
    ASSERT_TRUE(LoadSettings(dir / "g.ini"));
    EXPECT_EQ(vars().text("CFONT1"), "EucrosiaUPC");
    EXPECT_EQ(vars().text("CCPORT"), "1");
    EXPECT_EQ(vars().get("NFONTRATIO"), Value(1.0));
    IniFile ini = reread(dir / "g.ini");
    EXPECT_EQ(ini.get("Calc", "Decimal"), "Y");
    // Whatever was there is still there, line by line.
    EXPECT_TRUE(test_support::containsLinesInOrder(readFile(dir / "g.ini"), content));
  }
  // The unclosed header still names [Data]; a file with a leading BOM is read.
  EXPECT_EQ(vars().text("CHBRANCH"), "042");
}

// The file uses LF alone, so keys added on load must also use LF: not one CR may appear.
TEST_F(Settings, NewKeysFollowTheFilesLineEndings) {
  writeFile(dir / "lf.ini", "[Calc]\nDecimal=N\n");
  ASSERT_TRUE(LoadSettings(dir / "lf.ini"));
  EXPECT_EQ(vars().text("CDECCOR"), "N");
  EXPECT_EQ(readFile(dir / "lf.ini").find('\r'), std::string::npos);
}

// A path with no dot gets ".ini" before it is read or created, and the bare name is never created.
TEST_F(Settings, PathWithoutDotGetsIniForLoadingAndScreens) {
  ASSERT_TRUE(LoadSettings(dir / "station"));
  EXPECT_EQ(vars().text("VARFILE"), dir / "station.ini");
  EXPECT_TRUE(std::filesystem::exists(dir / "station.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir / "station"));

  std::string text = readFile(dir / "station.ini");
  // Screen sections are appended straight to the file, behind the loader's back, to show
  // ReadScreenKey reads the file itself.
  writeFile(dir / "station.ini", text + "[Name]\r\nRemark11=\xCB\xC1\xD2\xC2\r\n[Variable]\r\nQty1=\r\n");
  // Section and key match ignoring case; a key present with an empty value gives "" rather than
  // the default.
  EXPECT_EQ(ReadScreenKey("name", "REMARK11", "def"), "\xCB\xC1\xD2\xC2");
  EXPECT_EQ(ReadScreenKey("Variable", "Qty1", "def"), "");  // present but empty
  EXPECT_EQ(ReadScreenKey("Name", "Remark12", "def"), "def");
  EXPECT_EQ(ReadScreenKey("Nowhere", "Remark12", ""), "");
  // Reading writes nothing back.
  EXPECT_EQ(readFile(dir / "station.ini").find("Remark12"), std::string::npos);
}

// The path is given with a backslash and upper-case name while the file on disk is lower case; it
// resolves to the existing file and no upper-case copy is created.
TEST_F(Settings, BackslashesAndLetterCaseOfACopiedFile) {
  writeFile(dir / "truck.ini", "[Data]\r\nBranch=007\r\n");
  ASSERT_TRUE(LoadSettings(dir.path() + "\\TRUCK.INI"));
  EXPECT_EQ(vars().text("VARFILE"), dir / "truck.ini");
  EXPECT_EQ(vars().text("CHBRANCH"), "007");
  EXPECT_FALSE(std::filesystem::exists(dir / "TRUCK.INI"));
}

// The folder does not exist, so the load reports failure, yet the globals still hold defaults, and
// SAVEINI refuses as there is no usable file.
TEST_F(Settings, UnwritableFileStillGivesDefaults) {
  EXPECT_FALSE(LoadSettings(dir / "no-such-folder/TRUCK.INI"));
  EXPECT_EQ(vars().text("CPAGEL"), "60");
  EXPECT_EQ(vars().get("CPRNFAC"), Value(2.0));
  EXPECT_FALSE(SAVEINI());
}

TEST_F(Settings, AFileThatCannotBeReadIsNotOverwritten) {
  const std::string path = dir / "TRUCK.INI";
  writeFile(path, "[Data]\r\nName=kept\r\n");
  // resize_file pads the file with zero bytes past IniFile::kMaxFileSize, leaving the original
  // text at its start.
  std::filesystem::resize_file(path, IniFile::kMaxFileSize + 1);
  // A file too large to read is refused, and it is left untouched rather than rewritten with
  // defaults; SAVEINI refuses as well.
  EXPECT_FALSE(LoadSettings(path));
  EXPECT_EQ(vars().text("CPAGEL"), "60");
  EXPECT_EQ(std::filesystem::file_size(path), IniFile::kMaxFileSize + 1);
  EXPECT_FALSE(SAVEINI());
  EXPECT_EQ(readFile(path).substr(0, 17), "[Data]\r\nName=kept");
}

TEST_F(Settings, SaveKeysSubsetForTheFontChooser) {
  ASSERT_TRUE(LoadSettings(dir / "TRUCK.INI"));
  vars().set("CFONT0", "Screen");
  vars().set("CFONT4", "Garuda");
  vars().set("CHEIGHT4", "-12");
  // Report and document fonts only: Font1 ... Height6.
  ASSERT_TRUE(saveSettingKeys([](const SettingKey& k) {
    const std::string key = k.key;
    return std::string(k.section) == "Font" && key.back() >= '1' && key.back() <= '6' && !key.starts_with("Pen");
  }));
  IniFile ini = reread(dir / "TRUCK.INI");
  EXPECT_EQ(ini.get("Font", "Font0"), "MS Sans Serif");
  EXPECT_EQ(ini.get("Font", "Font4"), "Garuda");
  EXPECT_EQ(ini.get("Font", "Height4"), "-12");
}

// beginsWith is a case-sensitive prefix test and beginsWithNoCase ignores case; an empty prefix
// matches anything, an empty value matches no non-empty prefix, a leading space breaks the match,
// and a prefix longer than the value fails.
TEST(SettingCompare, PrefixRule) {
  struct Case {
    const char* value;
    const char* prefix;
    bool exact;
    bool noCase;
  };
  const Case cases[] = {
      {"Y", "Y", true, true}, {"Yes", "Y", true, true},  {"y", "Y", false, true},  {"", "Y", false, false},
      {"N", "", true, true},  {" Y", "Y", false, false}, {"NO", "n", false, true}, {"YN", "YNX", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(beginsWith(c.value, c.prefix), c.exact) << c.value << "/" << c.prefix;
    EXPECT_EQ(beginsWithNoCase(c.value, c.prefix), c.noCase) << c.value << "/" << c.prefix;
  }
}

// The store is empty here, so settingText falls back to the key's default; names match ignoring
// case, and settingIs is a prefix test, so "No" is not "Y".
TEST_F(Settings, SettingTextFallsBackToTheDefault) {
  EXPECT_EQ(settingText("CDECCOR"), "Y");
  EXPECT_TRUE(settingIs("csyssound", "Y"));
  vars().set("CSYSSOUND", "No");
  EXPECT_FALSE(settingIs("CSYSSOUND", "Y"));
  EXPECT_EQ(settingText("NOT_A_SETTING"), "");
}

}  // namespace
}  // namespace wb
