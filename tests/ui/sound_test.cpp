// Wave durations from headers, the recording backend, and the Qt backend
// carrying on without a device.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>

#include "ui/robot.h"
#include "ui/sound.h"
#include "ui/sound_qt.h"
#include "ui_test_app.h"

namespace {

// Writes the value low byte first, as RIFF headers store it; 8000 (0x1F40) goes out as 40 1F 00
// 00.
void put32(std::ofstream& o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The 16-bit counterpart of put32, low byte first as well.
void put16(std::ofstream& o, std::uint16_t v) {
  o.put(static_cast<char>(v & 0xFF));
  o.put(static_cast<char>(v >> 8));
}

// A PCM WAV of `seconds` of silence, with an extra chunk before the data.
void writeWave(const std::string& path, int rate, int channels, double seconds, bool listChunk) {
  // The stream is binary so no byte is changed on the way out; the file is closed when `o` goes
  // out of scope at the end of the function.
  std::ofstream o(path, std::ios::binary);
  // Samples are 16 bits, so each channel takes two bytes; for 22050 Hz stereo this is 22050 * 2 *
  // 2 = 88200 bytes a second.
  const std::uint32_t byteRate = static_cast<std::uint32_t>(rate * channels * 2);
  // The cast truncates any fraction of a byte; 88200 * 0.25 gives 22050 bytes and 8000 * 0.5 gives
  // 8000.
  const auto dataSize = static_cast<std::uint32_t>(byteRate * seconds);
  o.write("RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk with header
  // (24) and the data header (8) make 36, plus the samples, plus 14 for the LIST chunk (8 of
  // header and 6 of padded body).
  put32(o, 36 + dataSize + (listChunk ? 14 : 0));
  o.write("WAVEfmt ", 8);
  // A fmt body of 16 bytes with format tag 1, plain PCM.
  put32(o, 16);
  put16(o, 1);
  put16(o, static_cast<std::uint16_t>(channels));
  put32(o, static_cast<std::uint32_t>(rate));
  put32(o, byteRate);
  // Block align is one frame in bytes, then 16 bits per sample.
  put16(o, static_cast<std::uint16_t>(channels * 2));
  put16(o, 16);
  if (listChunk) {
    o.write("LIST", 4);
    put32(o, 5);  // odd size: padded to 6
    // Five bytes of body and one pad byte, so the data chunk starts on an even offset; a reader
    // that skips only the stated 5 bytes would land one byte short of "data".
    o.write("abcde\0", 6);
  }
  o.write("data", 4);
  put32(o, dataSize);
  for (std::uint32_t i = 0; i < dataSize; ++i) o.put(0);
}

TEST(Sound, DurationComesFromTheHeader) {
  QTemporaryDir dir;
  const std::string a = dir.filePath("a.wav").toStdString();
  const std::string b = dir.filePath("b.wav").toStdString();
  writeWave(a, 8000, 1, 0.5, false);
  writeWave(b, 22050, 2, 0.25, true);
  EXPECT_NEAR(*ui::waveDurationSeconds(a), 0.5, 1e-6);
  // The second file checks that the reader steps over the LIST chunk before finding "data".
  EXPECT_NEAR(*ui::waveDurationSeconds(b), 0.25, 1e-3);
  // A file that is missing, or that is not a RIFF wave at all, yields no duration instead of a
  // number.
  EXPECT_FALSE(ui::waveDurationSeconds(dir.filePath("missing.wav").toStdString()).has_value());
  std::ofstream(dir.filePath("text.wav").toStdString()) << "not a wave file at all";
  EXPECT_FALSE(ui::waveDurationSeconds(dir.filePath("text.wav").toStdString()).has_value());
}

TEST(Sound, TheRobotRecordsEverySound) {
  uitest::ensureApp();
  {
    // While the robot lives, ui::sound() records instead of playing; its scope ends before the
    // check that follows.
    ui::Robot robot;
    ui::sound().playWave("/x/sounds/TSound01.wav", false);
    ui::sound().playWave("C:\\TRUCK\\sounds\\TSound09.wav", true);
    ui::sound().tone(440, 100);
    ui::sound().beep();
    const auto& ev = robot.sounds().events;
    ASSERT_EQ(ev.size(), 4u);
    // Only the file name is kept, whether the path uses '/' or '\\' separators.
    EXPECT_EQ(robot.sounds().waveNames(), (std::vector<std::string>{"TSound01.wav", "TSound09.wav"}));
    EXPECT_FALSE(ev[0].toEnd);
    EXPECT_TRUE(ev[1].toEnd);
    EXPECT_EQ(ev[2].kind, ui::RecordingSound::Kind::Tone);
    EXPECT_EQ(robot.sounds().beeps(), 1);
  }
  // Without the robot the sound in force is the real one again.
  EXPECT_EQ(dynamic_cast<ui::RecordingSound*>(&ui::sound()), nullptr);
}

TEST(Sound, QtBackendPlaysToTheEndOrCarriesOnWithoutADevice) {
  uitest::ensureApp();
  QTemporaryDir dir;
  const std::string wave = dir.filePath("cue.wav").toStdString();
  writeWave(wave, 8000, 1, 0.3, false);
  ui::QtSound s;
  QElapsedTimer clock;
  clock.start();
  s.playWave(wave, true);  // waits its 0.3 s when a device plays it
  s.playWave(dir.filePath("missing.wav").toStdString(), true);
  s.tone(880, 50);
  s.beep();
  s.stop();
  // The bound leaves room for the 0.3 s wave and the 50 ms tone; a backend that stalled on the
  // missing file or on having no device would overrun it.
  EXPECT_LT(clock.elapsed(), 3000);
}

}  // namespace
