#pragma once
// Sound behind one small interface: wave files in the background or played
// to their end, tones, beeps. The program uses the Qt backend (QtSound,
// sound_qt.h); tests and the robot install RecordingSound, which plays
// nothing and keeps what was asked. Paths are file-system paths.
//
// "To the end" means: the call returns once the file's duration, read from
// its WAV header, has passed; never by asking a player whether it still
// plays (that can stay true for ever).

#include <optional>
#include <string>
#include <vector>

namespace ui {

class Sound {
 public:
  virtual ~Sound() = default;
  // A missing or unreadable file plays nothing and is no error.
  virtual void playWave(const std::string& path, bool toEnd) = 0;
  // Waits for the tone's duration.
  virtual void tone(double frequencyHz, int milliseconds) = 0;
  virtual void beep() = 0;
  // Ends a wave playing in the background.
  virtual void stop() = 0;
};

// The sound in force: the one installed, otherwise a process-wide QtSound.
Sound& sound();
Sound* setSound(Sound* s);  // not owned; returns the old one (nullptr: default)

// Duration in seconds of a PCM WAV file from its header (data chunk size /
// byte rate); empty when the file is missing or not a WAV file.
std::optional<double> waveDurationSeconds(const std::string& path);

class RecordingSound : public Sound {
 public:
  enum class Kind { Wave, Tone, Beep, Stop };
  struct Event {
    Kind kind;
    std::string path;  // Wave
    bool toEnd = false;
    double frequency = 0;
    int milliseconds = 0;
  };
  std::vector<Event> events;

  void playWave(const std::string& path, bool toEnd) override { events.push_back({Kind::Wave, path, toEnd, 0, 0}); }
  void tone(double f, int ms) override { events.push_back({Kind::Tone, {}, true, f, ms}); }
  void beep() override { events.push_back({Kind::Beep, {}, false, 0, 0}); }
  void stop() override { events.push_back({Kind::Stop, {}, false, 0, 0}); }

  int beeps() const;
  // File names (last path component) of the waves played, in order.
  std::vector<std::string> waveNames() const;
};

}  // namespace ui
