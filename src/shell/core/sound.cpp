/*
 * Picks which wave files play for cues and spoken numbers, and hands the playing to a SoundPlayer
 * held in a file-level pointer that starts at a player doing nothing. tsoundFile builds a cue's
 * path under CDRV1's "sounds" folder and checks the setting and the file. TSOUND and NSOUND both
 * go through it, so a cue whose file is missing is skipped without notice.
 */
#include "sound.h"

#include <cmath>
#include <filesystem>

#include "shell/core/number_helpers.h"
#include "shell/core/paths.h"
#include "shell/core/settings.h"
#include "shell/core/thai_number_words.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

constexpr int kWordZero = 0;
constexpr int kWordClosing = 21;

class SilentPlayer : public SoundPlayer {
 public:
  void play(const std::string&, bool) override {}
  void tone(int, int) override {}
};

SilentPlayer silent;
SoundPlayer* current = &silent;

}  // namespace

SoundPlayer& soundPlayer() { return *current; }

SoundPlayer* setSoundPlayer(SoundPlayer* p) {
  // The built-in silent player is reported as nullptr, so passing the returned value back to
  // setSoundPlayer restores the silent one; passing nullptr does the same.
  SoundPlayer* old = current == &silent ? nullptr : current;
  current = p ? p : &silent;
  return old;
}

void RecordingSoundPlayer::play(const std::string& path, bool waitToEnd) { played.push_back({path, waitToEnd, 0, 0}); }

void RecordingSoundPlayer::tone(int hertz, int milliseconds) { played.push_back({"", true, hertz, milliseconds}); }

std::optional<std::string> tsoundFile(int n, std::string_view prefix) {
  if (!settingIs("CSYSSOUND", "Y")) return std::nullopt;
  auto path = joinPath(settingText("CDRV1"), "sounds", std::string(prefix) + ZERO(n, 2) + ".wav");
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

bool TSOUND(int n, int mode, std::string_view prefix) {
  if (auto f = tsoundFile(n, prefix)) soundPlayer().play(*f, mode == 0);
  return true;
}

std::vector<int> nsoundWords(double x, int closing) {
  std::vector<int> words;
  if (std::isfinite(x) && x > 0) words = thaiNumberWords(splitAmount(x).whole);
  // Zero, a negative amount, NaN, infinity, or an amount whose whole part rounds to 0 (0.004) is
  // read as the single word zero.
  if (words.empty()) words.push_back(kWordZero);
  if (closing == 0) words.push_back(kWordClosing);
  return words;
}

std::vector<std::string> nsoundFiles(double x, int closing) {
  std::vector<std::string> files;
  if (!settingIs("CSYSSOUND", "Y")) return files;
  for (int k : nsoundWords(x, closing)) {
    if (auto f = tsoundFile(k, "Number")) files.push_back(*f);
  }
  return files;
}

void NSOUND(double x, int closing) {
  for (const std::string& f : nsoundFiles(x, closing)) soundPlayer().play(f, true);
}

}  // namespace wb
