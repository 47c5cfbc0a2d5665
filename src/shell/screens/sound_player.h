#pragma once
// The shell's sound cues (TSOUND, NSOUND, the login sound) played through
// the UI layer's sound (ui::sound()), so the robot records them and the
// program plays them through Qt Multimedia.

#include "shell/core/sound.h"

namespace wb {

class UiSoundPlayer : public SoundPlayer {
 public:
  void play(const std::string& path, bool waitToEnd) override;
  void tone(int hertz, int milliseconds) override;
};

// Installs one UiSoundPlayer as the process's SoundPlayer (once).
void installUiSound();

}  // namespace wb
