/*
 * Adapts the shell's SoundPlayer interface to the UI layer's sound object; installUiSound
 * registers one static instance of it.
 */
#include "sound_player.h"

#include "ui/sound.h"

namespace wb {

void UiSoundPlayer::play(const std::string& path, bool waitToEnd) { ui::sound().playWave(path, waitToEnd); }

void UiSoundPlayer::tone(int hertz, int milliseconds) { ui::sound().tone(hertz, milliseconds); }

void installUiSound() {
  static UiSoundPlayer player;
  setSoundPlayer(&player);
}

}  // namespace wb
