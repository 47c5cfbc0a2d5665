/*
 * Checks IniFile, which parses INI text into sections and keys, answers get, edits with set and
 * writes back through serialize, save and load. Unedited text must serialize back byte for byte,
 * whatever its line endings or bytes. set changes only the line it touches or inserts a single
 * line after the section's last key. save must replace the file through a symlink and leave no
 * stray files, whether it succeeds or fails.
 */
#include "shell/core/ini_file.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace wb {
namespace {

using test::ScratchDir;
using test_support::readFile;
using test_support::writeFile;
using namespace std::string_literals;

TEST(IniFile, ReadsCaseInsensitivelyWithBlanksAndFirstMatchWins) {
  IniFile ini;
  ini.parse(
      "; comment\r\n"
      "orphan=before any section\r\n"
      "[ Data ]\r\n"
      "  NAME  =  Station One  \r\n"
      "name=second\r\n"
      "no equals sign here\r\n"
      "=no key\r\n"
      "Empty=\r\n"
      "[data]\r\n"
      "Branch=later section\r\n"
      "[Other]\r\n"
      "Name=other\r\n");
  // Section and key names match ignoring case and surrounding blanks, and values are trimmed; the
  // later "name=second" is ignored because the first match wins.
  EXPECT_EQ(ini.get("data", "name"), "Station One");
  EXPECT_EQ(ini.get("DATA", "Empty"), "");
  // A repeated [data] header is not merged into the first one, so its keys are never found.
  EXPECT_EQ(ini.get("Data", "Branch"), std::nullopt);  // only the first [Data] counts
  EXPECT_EQ(ini.get("Other", "Name"), "other");
  // Keys that come before any header belong to no section.
  EXPECT_EQ(ini.get("Data", "orphan"), std::nullopt);
  EXPECT_EQ(ini.get("Missing", "Name"), std::nullopt);
}

TEST(IniFile, SetChangesOnlyItsLineAndInsertsAfterTheSectionsLastKey) {
  const std::string text =
      "[Data]\r\n"
      "Name = Old\r\n"
      "Other=keep\r\n"
      "; comment that belongs to the next section\r\n"
      "\r\n"
      "[Misc]\r\n"
      "Sound=Y";  // last line without an ending
  IniFile ini;
  ini.parse(text);
  // A value equal to the current one makes set return false and leaves the text unchanged.
  EXPECT_FALSE(ini.set("data", "NAME", "Old"));  // same value: no change at all
  EXPECT_EQ(ini.serialize(), text);

  // Each CR and LF in a value becomes a blank, so a value cannot add lines; the text up to and
  // including "=" is kept as it was.
  EXPECT_TRUE(ini.set("Data", "Name", "New\r\nInjected=1"));
  // New keys go after the section's last key, ahead of the comment and blank line that precede the
  // next header. A missing section is appended at the end, and the unterminated last line first
  // gains the file's line ending.
  EXPECT_TRUE(ini.set("Data", "Branch", "000"));
  EXPECT_TRUE(ini.set("Misc", "PageL", "60"));
  EXPECT_TRUE(ini.set("Calc", "Decimal", "Y"));
  EXPECT_EQ(ini.serialize(),
            "[Data]\r\n"
            "Name =New  Injected=1\r\n"
            "Other=keep\r\n"
            "Branch=000\r\n"
            "; comment that belongs to the next section\r\n"
            "\r\n"
            "[Misc]\r\n"
            "Sound=Y\r\n"
            "PageL=60\r\n"
            "[Calc]\r\n"
            "Decimal=Y\r\n");
}

TEST(IniFile, KeepsLfEndingsAndBytesAsTheyAre) {
  // An LF-only file keeps LF, and high bytes, a NUL and a line without "=" survive unchanged.
  const std::string text = "[Data]\nName=\xA1\xA2\xFF\x01\nJunk \x80\x00 line\n"s;
  IniFile ini;
  ini.parse(text);
  EXPECT_EQ(ini.get("Data", "Name"), "\xA1\xA2\xFF\x01");
  EXPECT_EQ(ini.serialize(), text);
  ini.set("Data", "Branch", "1");
  // Branch lands after Name, the last key line, ahead of the junk line.
  EXPECT_EQ(ini.serialize(), "[Data]\nName=\xA1\xA2\xFF\x01\nBranch=1\nJunk \x80\x00 line\n"s);
}

TEST(IniFile, SaveReplacesAtomicallyAndFollowsLinks) {
  ScratchDir dir;
  writeFile(dir / "real.ini", "[A]\r\nx=1\r\n");
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  IniFile ini;
  ASSERT_TRUE(ini.load(dir / "link.ini"));
  ini.set("A", "x", "2");
  ASSERT_TRUE(ini.save(dir / "link.ini"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(readFile(dir / "real.ini"), "[A]\r\nx=2\r\n");
  // No temporary file is left behind.
  int entries = 0;
  // Only real.ini and link.ini remain, so the file used for the atomic replace is gone.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(IniFile, FailedSaveLeavesNothingBehind) {
  ScratchDir dir;
  IniFile ini;
  ini.set("A", "x", "1");
  // save fails when the folder is missing and does not create it.
  EXPECT_FALSE(ini.save(dir / "missing-folder/x.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}

TEST(IniFile, MissingOrOversizedFileLoadsEmpty) {
  ScratchDir dir;
  IniFile ini;
  EXPECT_FALSE(ini.load(dir / "none.ini"));
  EXPECT_EQ(ini.serialize(), "");
  // The comma expression writes a small file and then yields its path; the file is padded one byte
  // past kMaxFileSize, so load refuses it and nothing is found.
  std::filesystem::resize_file((writeFile(dir / "big.ini", "[A]\nx=1\n"), dir / "big.ini"), IniFile::kMaxFileSize + 1);
  EXPECT_FALSE(ini.load(dir / "big.ini"));
  EXPECT_EQ(ini.get("A", "x"), std::nullopt);
}

}  // namespace
}  // namespace wb
