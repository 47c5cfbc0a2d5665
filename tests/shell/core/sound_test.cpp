/*
 * Tests the cue sounds, TSOUND with tsoundFile, and the spoken-number sounds, NSOUND with
 * nsoundFiles, which find wave files in the sounds folder under CDRV1 and pass them to the
 * installed SoundPlayer. The fixture points CDRV1 at a scratch folder, turns sound on with
 * CSYSSOUND "Y", and swaps in a RecordingSoundPlayer, restoring the previous player on teardown so
 * later tests play through it again. Missing files are skipped without failing, names are found
 * whatever their case, and a prefix may not reach outside the sounds folder. With sound off no
 * file is resolved and nothing is played.
 */
#include "shell/core/sound.h"

#include <gtest/gtest.h>

#include "storage/core/var_store.h"
#include "test_support.h"

namespace wb {
namespace {

using test::ScratchDir;
using test_support::ShellTest;
using test_support::writeFile;

class Sound : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The trailing backslash mimics a setting written on Windows.
    vars().set("CDRV1", dir.path() + "\\");
    vars().set("CSYSSOUND", "Y");
    // The returned player is kept so TearDown can put it back.
    old_ = setSoundPlayer(&player);
  }
  void TearDown() override {
    setSoundPlayer(old_);
    ShellTest::TearDown();
  }
  std::string sound(const std::string& name) { return dir / ("sounds/" + name); }

  ScratchDir dir;
  RecordingSoundPlayer player;
  SoundPlayer* old_ = nullptr;
};

TEST_F(Sound, CuePlaysInTheBackgroundOrToItsEnd) {
  writeFile(sound("TSound09.wav"), "RIFF");
  writeFile(sound("TSound26.wav"), "RIFF");
  // TSOUND(26) plays without waiting, while a second argument of 0 waits for the end; a number
  // with no file still returns true and plays nothing.
  EXPECT_TRUE(TSOUND(26));
  EXPECT_TRUE(TSOUND(9, 0));
  EXPECT_TRUE(TSOUND(4));  // no such file: skipped
  ASSERT_EQ(player.played.size(), 2u);
  EXPECT_EQ(player.played[0].path, sound("TSound26.wav"));
  EXPECT_FALSE(player.played[0].waitToEnd);
  EXPECT_EQ(player.played[1].path, sound("TSound09.wav"));
  EXPECT_TRUE(player.played[1].waitToEnd);
}

TEST_F(Sound, NothingPlaysWhenSoundIsOff) {
  writeFile(sound("TSound01.wav"), "RIFF");
  writeFile(sound("Number00.wav"), "RIFF");
  writeFile(sound("Number21.wav"), "RIFF");
  // "N", an empty value, lower-case "y" and a leading space all count as off, and then even files
  // that exist are not resolved.
  for (const char* off : {"N", "", "y", " Y"}) {
    vars().set("CSYSSOUND", off);
    EXPECT_TRUE(TSOUND(1));
    NSOUND(0);
    EXPECT_EQ(tsoundFile(1), std::nullopt) << off;
    EXPECT_TRUE(nsoundFiles(0).empty()) << off;
  }
  EXPECT_TRUE(player.played.empty());
}

// Words 4 and 11 have no file, so the nine words of 12,340 shrink to seven, kept in order and each
// played to its end.
TEST_F(Sound, SpokenWeightPlaysTheWordsThatExistInOrderEachToItsEnd) {
  // Words 1, 2, 3, 10, 12, 13, 21 recorded; 4 and 11 missing.
  for (const char* f : {"Number01.wav", "Number02.wav", "Number03.wav", "Number10.wav", "Number12.wav", "Number13.wav",
                        "Number21.wav"}) {
    writeFile(sound(f), "RIFF");
  }
  // 12,340 is 1 13 2 12 3 11 4 10 21.
  const std::vector<std::string> want = {sound("Number01.wav"), sound("Number13.wav"), sound("Number02.wav"),
                                         sound("Number12.wav"), sound("Number03.wav"), sound("Number10.wav"),
                                         sound("Number21.wav")};
  EXPECT_EQ(nsoundFiles(12340), want);
  NSOUND(12340);
  ASSERT_EQ(player.played.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(player.played[i].path, want[i]);
    EXPECT_TRUE(player.played[i].waitToEnd);
  }
  // Without the closing word.
  EXPECT_EQ(nsoundFiles(3, 1), std::vector<std::string>{sound("Number03.wav")});
}

// Both the folder and the file are upper case on disk, and the path returned keeps that spelling.
TEST_F(Sound, FilesCopiedFromWindowsAreFoundWhateverTheirCase) {
  writeFile(dir / "SOUNDS/TSOUND02.WAV", "RIFF");
  EXPECT_EQ(tsoundFile(2), dir / "SOUNDS/TSOUND02.WAV");
}

// secret01.wav exists one level up, yet the "../secret" prefix is refused rather than followed.
TEST_F(Sound, PrefixCannotLeaveTheSoundsFolder) {
  writeFile(dir / "secret01.wav", "RIFF");
  EXPECT_EQ(tsoundFile(1, "../secret"), std::nullopt);
}

}  // namespace
}  // namespace wb
