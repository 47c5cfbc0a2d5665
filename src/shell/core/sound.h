#pragma once
// Sound cues (TSOUND) and the spoken weight (NSOUND).
//
// Which files play, and in what order, is decided here without any sound
// device; the playing goes through the SoundPlayer in force, which the user
// interface installs. Without one, nothing is heard.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Plays a wave file. With waitToEnd, returns when it has finished (the
  // duration is taken from the file's header); otherwise at once.
  virtual void play(const std::string& path, bool waitToEnd) = 0;
  // A short tone (document printing, password change).
  virtual void tone(int hertz, int milliseconds) = 0;
};

// The player in force: a silent one until setSoundPlayer is called.
SoundPlayer& soundPlayer();
SoundPlayer* setSoundPlayer(SoundPlayer* p);  // not owned; returns the old

// Records what would have played, for tests.
class RecordingSoundPlayer : public SoundPlayer {
 public:
  struct Played {
    std::string path;  // empty for a tone
    bool waitToEnd = false;
    int hertz = 0;
    int milliseconds = 0;
  };
  std::vector<Played> played;
  void play(const std::string& path, bool waitToEnd) override;
  void tone(int hertz, int milliseconds) override;
};

// The file of cue n: CDRV1 "sounds" prefix + ZERO(n, 2) + ".wav", when the
// setting "Sound" (CSYSSOUND) begins with "Y" and the file exists.
std::optional<std::string> tsoundFile(int n, std::string_view prefix = "TSound");

// Plays cue n if tsoundFile finds it: in the background, or to its end
// when mode is 0. A missing file is skipped. Always true.
bool TSOUND(int n, int mode = 1, std::string_view prefix = "TSound");

// The word recordings that speak x (see thai_number_words.h for the ids;
// 0 is "zero", 21 the closing word): the whole part of x rounded to 2
// decimals, "zero" alone when that is 0 or x is not above 0, then 21
// unless `closing` is non-zero. NSOUND(12340) is 1 13 2 12 3 11 4 10 21.
std::vector<int> nsoundWords(double x, int closing = 0);
// The files of those words that exist ("Number" + ZERO(k, 2) + ".wav"),
// in order; none when sound is off.
std::vector<std::string> nsoundFiles(double x, int closing = 0);
// Plays nsoundFiles, each to its end.
void NSOUND(double x, int closing = 0);

}  // namespace wb
