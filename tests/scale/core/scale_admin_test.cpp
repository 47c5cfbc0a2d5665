// `wbsys-admin scale` against the simulator.

#include <gtest/gtest.h>

#include "child_process.h"

namespace {

using wbtest::Indicator;
using wbtest::TempFile;

// Only Port#2 and Device2 point at the simulator, so every run that should open it passes --port
// 2.
std::string settingsFile(const std::string& device2) {
  // Windows line endings and other keys around, as an installation has them.
  return "[Data]\r\nName=Test\r\n[Comm]\r\nPort#2=09600,E,7,1,002,005,005\r\n"
         "Default=1\r\nStable=3\r\nDevice2=" +
         device2 + "\r\n[Misc]\r\nSound=N\r\n";
}

TEST(AdminScale, PrintsEveryFrameAndSucceedsOnAStableWeight) {
  Indicator ind({"--weight", "1230"});
  ASSERT_FALSE(ind.path().empty());
  TempFile ini(settingsFile(ind.path()), ".ini");
  auto r = wbtest::run({WBSYS_ADMIN, "scale", "--settings", ini.path(), "--port", "2", "--seconds", "2.5"});
  // Exit status 0 after a stable weight: each frame's bytes are printed in hex, the stable count
  // rises from 0/3 to 3/3 and the state moves from weighing to accepted.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("COM2:9600,E,7,1 on " + ind.path()), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("02 2B 20 20 20 30 31 32 33 30  weight 1230  sign +  stable 0/3  "
                          "state 1 weighing"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("stable 3/3  state 2 accepted (closes)"), std::string::npos) << r.output;
}

TEST(AdminScale, GarbledLineNeverGivesAStableWeight) {
  TempFile script("garbled for 60\n");
  Indicator ind({"--script", script.path()});
  ASSERT_FALSE(ind.path().empty());
  TempFile ini(settingsFile(ind.path()), ".ini");
  auto r = wbtest::run({WBSYS_ADMIN, "scale", "--settings", ini.path(), "--port", "2", "--seconds", "1.5"});
  // Garbled frames never count towards stability, so the run ends with status 1.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("(garbled)"), std::string::npos) << r.output;
}

TEST(AdminScale, PortThatCannotBeOpened) {
  TempFile ini(settingsFile("/nonexistent/tty"), ".ini");
  auto r = wbtest::run({WBSYS_ADMIN, "scale", "--settings", ini.path(), "--port", "2"});
  EXPECT_EQ(r.status, 2);
  // Port 7 is out of range and, with no settings file, also ends with status 2.
  r = wbtest::run({WBSYS_ADMIN, "scale", "--port", "7"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
