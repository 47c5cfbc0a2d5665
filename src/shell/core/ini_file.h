#pragma once
// A settings file in the Windows private-profile layout, kept as its lines so
// that a rewrite changes only the keys it sets: comments, other programs'
// sections and keys, blank lines and line endings survive byte for byte.
// Layout and matching rules: docs/formats/settings.md.
//
// Bytes are taken as they are (Windows-874 text); nothing is converted.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class IniFile {
 public:
  // Files larger than this are not read (treated as unreadable): a settings
  // file is a few kilobytes, anything far larger is not one.
  static constexpr std::size_t kMaxFileSize = 16u << 20;

  // Reads `path`. A missing, unreadable or oversized file leaves the
  // document empty and returns false; never throws.
  bool load(const std::string& path);
  // Replaces the document by the lines of `bytes` (LF or CR LF endings).
  void parse(std::string_view bytes);

  // Value of the first `key` in the first section `section` (both matched
  // without regard to ASCII case, surrounding blanks ignored); the value has
  // its surrounding blanks removed. Empty optional when absent.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Sets the first such key, or adds it after the last key of its section
  // (a missing section is added at the end). CR and LF in `value` become
  // blanks. Returns true when the document changed.
  bool set(std::string_view section, std::string_view key, std::string_view value);

  std::string serialize() const;

  // Writes the document to `path` atomically: a temporary file in the same
  // folder, flushed to disk, then renamed over the old file, so a crash or a
  // full disk leaves either the old file or the new one. A symbolic link is
  // followed (its target is replaced). Returns false (and leaves the old
  // file untouched) on any failure.
  bool save(const std::string& path) const;

 private:
  struct Line {
    std::string text;  // without its line ending
    std::string eol;   // "\r\n", "\n" or "" (last line without ending)
  };
  std::string newlineStyle() const;
  // Index of the header line of the first section named `section`, or npos.
  std::size_t findSection(std::string_view section) const;

  std::vector<Line> lines_;
};

}  // namespace wb
