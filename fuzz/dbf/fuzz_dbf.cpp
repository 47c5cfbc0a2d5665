// libFuzzer target: the table header and record parser over arbitrary
// file contents. Every input must either parse, with every field of every
// record decoded, or raise a RuntimeError; nothing else (no crash, no
// sanitizer report, no other exception).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/core/error.h"
#include "storage/table/dbf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    wb::DbfHeader h = wb::parseDbfHeader(bytes, size, "fuzz.dbf");
    int last = size > static_cast<std::size_t>(h.headerLength) ? data[size - 1] : -1;
    std::uint32_t n = wb::checkRecordArea(h, size, last, "fuzz.dbf");
    std::size_t at = static_cast<std::size_t>(h.headerLength);
    char out[256];
    for (std::uint32_t r = 0; r < n && r < 2000; ++r, at += static_cast<std::size_t>(h.recordLength)) {
      std::string_view rec = bytes.substr(at, static_cast<std::size_t>(h.recordLength));
      if (rec.size() != static_cast<std::size_t>(h.recordLength)) __builtin_trap();
      for (const wb::DbfField& f : h.fields) {
        wb::Value v =
            wb::decodeField(f, rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)));
        // Writing a decoded value back must fit or fail cleanly.
        if (f.width <= static_cast<int>(sizeof out)) {
          try {
            wb::encodeField(f, v, out, "fuzz.dbf");
          } catch (const wb::RuntimeError& e) {
            if (e.info().kind != wb::ErrorKind::WidthOverflow) __builtin_trap();
          }
        }
      }
    }
  } catch (const wb::RuntimeError& e) {
    if (e.info().kind != wb::ErrorKind::Corrupt) __builtin_trap();
  }
  return 0;
}
