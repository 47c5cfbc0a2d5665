#pragma once
// Sound through Qt Multimedia. With no audio output device it warns once and
// carries on silently.

#include <QPointer>

#include "sound.h"

class QSoundEffect;

namespace ui {

class QtSound : public Sound {
 public:
  QtSound();
  ~QtSound() override;
  void playWave(const std::string& path, bool toEnd) override;
  void tone(double frequencyHz, int milliseconds) override;
  void beep() override;
  void stop() override;

 private:
  bool haveDevice();
  // Owned by the application object, so it never outlives it.
  QPointer<QSoundEffect> current_;
  bool warned_ = false;
};

// Waits `ms` milliseconds while the event loop runs timers and painting but
// no user input.
void waitWithoutInput(int ms);

}  // namespace ui
