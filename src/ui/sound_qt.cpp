/*
 * Plays sound through Qt Multimedia: wave files through one QSoundEffect kept as the background
 * sound, generated sine tones through a QAudioSink, and beeps through the application. Waits run a
 * local event loop that excludes user input, so timers and painting go on while keyboard and mouse
 * events are held back. With no output device, every sound is skipped after one warning.
 */
#include "sound_qt.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <numbers>

namespace ui {

void waitWithoutInput(int ms) {
  if (ms <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QtSound::QtSound() = default;
QtSound::~QtSound() = default;

bool QtSound::haveDevice() {
  if (!QMediaDevices::audioOutputs().isEmpty()) return true;
  if (!warned_) {
    qWarning("No audio output device: sounds are off.");
    warned_ = true;
  }
  return false;
}

void QtSound::playWave(const std::string& path, bool toEnd) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) return;
  if (!haveDevice()) return;
  // One background sound at a time, as the system's own player does.
  stop();
  current_ = new QSoundEffect(QCoreApplication::instance());
  current_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  current_->play();  // starts once loaded
  if (toEnd) {
    auto seconds = waveDurationSeconds(path);
    // A 2.0-second file waits 2050 ms, which is the duration rounded up to whole milliseconds plus
    // 50 ms of slack; with an unreadable header the call returns at once.
    if (seconds) waitWithoutInput(static_cast<int>(std::ceil(*seconds * 1000.0)) + 50);
  }
}

void QtSound::tone(double frequencyHz, int milliseconds) {
  if (milliseconds <= 0) return;
  if (!haveDevice()) return;
  QAudioFormat fmt;
  fmt.setSampleRate(22050);
  fmt.setChannelCount(1);
  fmt.setSampleFormat(QAudioFormat::Int16);
  // At 22050 samples a second, 200 ms makes 4410 samples of 16 bits, so 8820 bytes, each at an
  // amplitude of 8000 out of 32767.
  const int n = fmt.sampleRate() * milliseconds / 1000;
  QByteArray pcm(n * 2, 0);
  auto* samples = reinterpret_cast<qint16*>(pcm.data());
  for (int i = 0; i < n; ++i)
    samples[i] = static_cast<qint16>(8000 * std::sin(2 * std::numbers::pi * frequencyHz * i / fmt.sampleRate()));
  QBuffer buffer(&pcm);
  buffer.open(QIODevice::ReadOnly);
  QAudioSink sink(QMediaDevices::defaultAudioOutput(), fmt);
  sink.start(&buffer);
  waitWithoutInput(milliseconds + 30);
  sink.stop();
}

void QtSound::beep() { QApplication::beep(); }

void QtSound::stop() {
  if (!current_) return;
  current_->stop();
  current_->deleteLater();
  current_ = nullptr;
}

}  // namespace ui
