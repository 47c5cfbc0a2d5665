/*
 * Tests how folder settings and names taken from data become file-system paths. isSafeFileName
 * judges a bare name, joinPath joins a folder with one or two names and gives nullopt when the
 * result would leave that folder, and localFolder maps drive-letter settings into the folder
 * holding the settings file. The Paths fixture points VARFILE at a TRUCK.INI inside a fresh
 * scratch folder, so settingsFolder and every mapped drive default land inside that scratch
 * folder. joinPath also matches each part against names already on disk without regard to case,
 * and keeps the asked-for name when nothing matches.
 */
#include "shell/core/paths.h"

#include <gtest/gtest.h>

#include "shell/core/settings.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "test_support.h"

namespace wb {
namespace {

using test::ScratchDir;
using test_support::ShellTest;
using test_support::writeFile;

class Paths : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // VARFILE is what settingsFolder and the drive-letter mapping read; the file itself is never
    // written in these tests, only its folder matters.
    vars().set("VARFILE", dir / "TRUCK.INI");
  }
  ScratchDir dir;
};

// The refused names cover empty and dot-only names, either separator anywhere, absolute and UNC
// paths, a drive prefix with or without a separator, a trailing separator and control characters,
// including an embedded NUL that is kept only because the string_view is built with an explicit
// length of 3.
TEST(SafeFileName, RefusesEveryWayOutOfTheFolder) {
  for (std::string_view bad : std::initializer_list<std::string_view>{
           "", ".", "..", "../TRUCK.INI", "..\\TRUCK.INI", "a/b", "a\\b", "/etc/passwd", "\\\\server\\share",
           "C:TICKET.TXT", "C:\\x", "sub/", "name\n", std::string_view("a\0b", 3), "tab\tname"}) {
    EXPECT_FALSE(isSafeFileName(bad)) << bad;
  }
  // Dots are refused only as the whole name "." or "..": "..." and "..x" pass, as do spaces and
  // bytes above 127.
  for (std::string_view good : std::initializer_list<std::string_view>{"Ticket12.txt", "R_ADMIN.DBF", "...", "..x",
                                                                       "a b.bmp", "\xA1\xA2.txt", "DocFile.txt"}) {
    EXPECT_TRUE(isSafeFileName(good)) << good;
  }
}

// Each name argument is checked on its own, and a backslash path that first enters a subfolder
// still fails once it climbs above the folder, as "sounds\..\..\x" does.
TEST_F(Paths, JoinRefusesNamesFromDataThatLeaveTheFolder) {
  const std::string folder = dir.path() + "/";
  EXPECT_EQ(joinPath(folder, "../TRUCK.INI"), std::nullopt);
  EXPECT_EQ(joinPath(folder, "/etc/passwd"), std::nullopt);
  EXPECT_EQ(joinPath(folder, "sounds\\..\\..\\x"), std::nullopt);
  EXPECT_EQ(joinPath(folder, "..", "x.wav"), std::nullopt);
  EXPECT_EQ(joinPath(folder, "IMAGE", "../../etc/passwd"), std::nullopt);
  EXPECT_EQ(joinPath(folder, "Ticket11.txt"), folder + "Ticket11.txt");
}

// Only C:\WBSYS (any case, either separator, with or without the last separator, with subfolders)
// and A: map beside the settings file, as WBSYS/ and BACKUP/. C:\WBSYSX shows the match is on the
// whole folder name; other values only get forward slashes and a trailing one, and an empty
// setting becomes "./".
TEST_F(Paths, DriveLetterDefaultsLiveBesideTheSettingsFile) {
  const std::string base = dir.path() + "/";
  struct Case {
    const char* setting;
    std::string folder;
  };
  const Case cases[] = {
      {"C:\\WBSYS\\", base + "WBSYS/"},
      {"c:/wbsys/", base + "WBSYS/"},
      {"C:\\WBSYS", base + "WBSYS/"},
      {"C:\\WBSYS\\DATA\\", base + "WBSYS/DATA/"},
      {"A:\\", base + "BACKUP/"},
      {"a:", base + "BACKUP/"},
      {"C:\\WBSYSX\\", "C:/WBSYSX/"},  // not a default: left as written
      {"/srv/wb/", "/srv/wb/"},
      {"\\srv\\wb", "/srv/wb/"},
      {"", "./"},
  };
  for (const Case& c : cases) EXPECT_EQ(localFolder(c.setting), c.folder) << c.setting;
  EXPECT_EQ(settingsFolder(), base);
}

TEST_F(Paths, BothSeparatorsAndAMissingLastOneGiveTheSamePath) {
  const std::string want = dir.path() + "/sub/Ticket11.txt";
  std::string back = dir.path() + "/sub";
  // Builds the same folder spelled with backslashes, as a setting copied from Windows would be.
  for (auto& c : back) c = c == '/' ? '\\' : c;
  for (const std::string& folder : {dir.path() + "/sub/", dir.path() + "/sub", back + "\\", back}) {
    EXPECT_EQ(joinPath(folder, "Ticket11.txt"), want) << folder;
  }
}

TEST_F(Paths, ExistingNamesMatchWithoutRegardToCase) {
  writeFile(dir / "wbsys/Sounds/TSOUND01.WAV", "RIFF");
  writeFile(dir / "wbsys/TICKET12.TXT", "H");
  EXPECT_EQ(joinPath("C:\\WBSYS\\", "sounds", "TSound01.wav"), dir / "wbsys/Sounds/TSOUND01.WAV");
  EXPECT_EQ(joinPath("C:\\WBSYS\\", "Ticket12.txt"), dir / "wbsys/TICKET12.TXT");
  // A file that does not exist keeps the name asked for.
  EXPECT_EQ(joinPath("C:\\WBSYS\\", "NEW.DBF"), dir / "wbsys/NEW.DBF");
  // Thai names reach the file system in UTF-8.
  EXPECT_EQ(joinPath(dir.path(), th("ใบชั่ง.txt")), dir / "ใบชั่ง.txt");
}

}  // namespace
}  // namespace wb
