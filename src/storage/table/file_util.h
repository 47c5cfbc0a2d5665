#pragma once
// File helpers of the table engine: case-insensitive names, and new files
// that replace old ones only when complete (written beside, synced,
// renamed), so a crash leaves either the old file or the new one.

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/core/date.h"

namespace wb {

// The file a path names: `defaultExt` (".DBF", ".NTX", ".TXT") is added
// when the last component has no extension; when no file of that exact
// name exists, a file in the same folder whose name differs only in letter
// case is taken. Without a match, the path with the extension.
std::string resolvePath(const std::string& path, std::string_view defaultExt);

// Today's date as table headers stamp it.
Ymd todayYmd();

// A new file written beside `target` under a temporary name. commit()
// syncs it, renames it over `target` and syncs the folder; destroying an
// uncommitted writer removes the temporary file. Throws RuntimeError(Io)
// naming `target` on any failure.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int fd() const { return fd_; }
  const std::string& target() const { return target_; }
  void write(std::string_view bytes);  // appends
  void writeAt(std::string_view bytes, std::uint64_t at);
  // Before the rename, refuses (RuntimeError(Io) "File in use") when another
  // holder has `target` open, as a shared or exclusive table open does.
  void commit(bool refuseIfInUse = true);
  // Keeps the descriptor open after commit (the caller owns it then).
  int releaseFd();

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool committed_ = false;
  std::string buffer_;
  void flushBuffer();
};

}  // namespace wb
