/*
 * Holds the process-wide sound choice, reads a WAV file's playing time from its RIFF header, and
 * summarises what a RecordingSound kept. sound() returns whatever setSound installed, or a QtSound
 * built on first use while none is installed. setSound swaps a raw pointer without owning it, so
 * the caller should put back the old one it returns.
 */
#include "sound.h"

#include <cstdint>
#include <fstream>

#include "sound_qt.h"

namespace ui {

namespace {
Sound* gSound = nullptr;

std::uint32_t le32(const unsigned char* p) {
  // Reads four bytes little-endian; the top byte is cast first so that shifting it by 24 stays
  // unsigned.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

Sound& sound() {
  if (gSound) return *gSound;
  static QtSound real;
  return real;
}

Sound* setSound(Sound* s) {
  Sound* old = gSound;
  gSound = s;
  return old;
}

std::optional<double> waveDurationSeconds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return std::nullopt;
  if (std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return std::nullopt;
  std::uint32_t byteRate = 0;
  // Chunks: 4-byte id, 4-byte little-endian size, body padded to even size.
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) return std::nullopt;
    std::string id(reinterpret_cast<char*>(ch), 4);
    std::uint32_t size = le32(ch + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
      // Bytes per second: a 16-bit stereo 44100 Hz file gives 176400, so a 352800-byte data chunk
      // lasts 2 seconds.
      byteRate = le32(fmt + 8);  // after format tag, channels, sample rate
      in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
    } else if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      // A streamed file may carry 0 or 0xFFFFFFFF: take what the file holds.
      std::streamoff here = in.tellg();
      in.seekg(0, std::ios::end);
      std::streamoff avail = in.tellg() - here;
      std::uint64_t n = size;
      if (size == 0 || size == 0xFFFFFFFFu || static_cast<std::streamoff>(size) > avail)
        n = static_cast<std::uint64_t>(avail);
      return static_cast<double>(n) / byteRate;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
  }
  return std::nullopt;
}

int RecordingSound::beeps() const {
  int n = 0;
  // Counts only Beep events; each comparison adds 0 or 1.
  for (const auto& e : events) n += e.kind == Kind::Beep;
  return n;
}

std::vector<std::string> RecordingSound::waveNames() const {
  std::vector<std::string> names;
  for (const auto& e : events) {
    if (e.kind != Kind::Wave) continue;
    auto cut = e.path.find_last_of("/\\");
    names.push_back(cut == std::string::npos ? e.path : e.path.substr(cut + 1));
  }
  return names;
}

}  // namespace ui
