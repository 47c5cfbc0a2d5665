// libFuzzer target: an arbitrary file opened as an index and put through
// every reading call and a few changes. Damage must end in a RuntimeError,
// never in a crash, a sanitizer report or a hang.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "storage/core/error.h"
#include "storage/index/ntx_order.h"

namespace {

void exercise(const std::string& path, bool exclusive) {
  auto o = wb::NtxOrder::open(path, {.exclusive = exclusive, .cachePages = 64});
  o->count();
  o->forEach([](std::string_view, std::uint32_t) {});
  o->verify();
  // Skipping as a work area does; bounded, as a damaged file may repeat.
  int steps = 0;
  for (auto e = o->first(); e && steps < 5000; e = o->next(*e), ++steps) o->position(*e);
  steps = 0;
  for (auto e = o->last(); e && steps < 5000; e = o->prev(*e), ++steps) {}
  const std::string probe(o->keySize(), 'M');
  o->seek(probe.substr(0, 1), true);
  o->seek(probe, false);
  for (std::uint32_t r = 1; r <= 40; ++r) o->insert({std::string(o->keySize(), static_cast<char>('A' + r % 7)), r});
  for (std::uint32_t r = 1; r <= 40; r += 2) o->remove({std::string(o->keySize(), static_cast<char>('A' + r % 7)), r});
  std::vector<wb::OrderKey> batch;
  for (std::uint32_t r = 41; r <= 80; ++r)
    batch.push_back({std::string(o->keySize(), static_cast<char>('a' + r % 5)), r});
  o->update({}, batch);
  o->update(batch, {});
  o->verify();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fd = ::memfd_create("ntx", 0);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  for (bool exclusive : {true, false}) {
    // Each round starts from the input as given.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) break;
    try {
      exercise(path, exclusive);
    } catch (const wb::RuntimeError&) {
      // Expected for damaged input.
    }
  }
  ::close(fd);
  return 0;
}
