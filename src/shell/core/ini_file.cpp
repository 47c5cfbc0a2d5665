/*
 * Keeps an INI file as its lines, each with its own line ending, so get() and set() work on the
 * text in place and serialize() gives the file back byte for byte except where set() changed it.
 * Sections and keys are matched without case after trimming; the first matching section wins, and
 * a UTF-8 byte-order mark is skipped on the first line only. save() writes a temporary file in the
 * target's folder and renames it over the target.
 */
#include "ini_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "storage/core/file_system.h"
#include "storage/core/text.h"

namespace wb {
namespace {

constexpr std::size_t npos = std::string::npos;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The section name of a header line ("[Name]"), or empty optional.
std::optional<std::string_view> headerName(std::string_view line, bool firstLine) {
  if (firstLine && line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  line = trimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // A header may lack its closing bracket; the rest of the line is then the name.
  std::size_t close = line.find(']');
  if (close != npos) line = line.substr(0, close);
  return trimBlanks(line);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
  std::size_t eq = 0;  // position of "=" in the line
};

// A "key=value" line; comments and lines without "=" or key are none.
std::optional<KeyLine> keyLine(std::string_view line) {
  std::string_view t = trimBlanks(line);
  // Comments and headers are judged on the trimmed line, but eq is taken in the untrimmed line, so
  // set() can keep everything before "=" as it stands.
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
  std::size_t eq = line.find('=');
  if (eq == npos) return std::nullopt;
  std::string_view key = trimBlanks(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, trimBlanks(line.substr(eq + 1)), eq};
}

// Line breaks in a value become spaces, so a value cannot add lines to the file.
std::string cleanValue(std::string_view value) {
  std::string v(value);
  for (char& c : v) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return std::string(trimBlanks(v));
}

bool writeAll(int fd, const std::string& bytes) { return writeFully(fd, bytes.data(), bytes.size(), 0); }

}  // namespace

bool IniFile::load(const std::string& path) {
  lines_.clear();
  std::error_code ec;
  // Files larger than kMaxFileSize, or whose size cannot be read, are refused; lines_ was cleared
  // first, so a failed load leaves no lines.
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileSize) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Keeps only what was actually read if the file shrank meanwhile.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  parse(bytes);
  return true;
}

void IniFile::parse(std::string_view bytes) {
  lines_.clear();
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    Line line;
    // A last line without a newline keeps an empty eol, so serialize() adds none; "a\r\nb" gives
    // "a" ending in CR LF and "b" with no ending.
    if (nl == npos) {
      line.text = std::string(bytes.substr(pos));
      pos = bytes.size();
    } else {
      std::size_t end = nl;
      if (end > pos && bytes[end - 1] == '\r') {
        --end;
        line.eol = "\r\n";
      } else {
        line.eol = "\n";
      }
      line.text = std::string(bytes.substr(pos, end - pos));
      pos = nl + 1;
    }
    lines_.push_back(std::move(line));
  }
}

std::size_t IniFile::findSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    auto name = headerName(lines_[i].text, i == 0);
    if (name && equalsNoCase(*name, trimBlanks(section))) return i;
  }
  return npos;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  std::size_t h = findSection(section);
  if (h == npos) return std::nullopt;
  key = trimBlanks(key);
  for (std::size_t i = h + 1; i < lines_.size(); ++i) {
    if (headerName(lines_[i].text, false)) break;
    auto kl = keyLine(lines_[i].text);
    if (kl && equalsNoCase(kl->key, key)) return std::string(kl->value);
  }
  return std::nullopt;
}

std::string IniFile::newlineStyle() const {
  // Follow the file; a new file gets the ending the settings file has on
  // its home system.
  for (const Line& l : lines_) {
    if (!l.eol.empty()) return l.eol;
  }
  return "\r\n";
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string v = cleanValue(value);
  const std::string eol = newlineStyle();
  section = trimBlanks(section);
  key = trimBlanks(key);

  std::size_t h = findSection(section);
  if (h == npos) {
    // A last line without an ending gets one before the new section is appended after it.
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = eol;
    lines_.push_back({"[" + std::string(section) + "]", eol});
    lines_.push_back({std::string(key) + "=" + v, eol});
    return true;
  }
  std::size_t insertAt = h + 1;
  // insertAt moves past each key line of the section, so a new key goes right after the section's
  // last key, not after trailing blank or comment lines.
  for (std::size_t i = h + 1; i < lines_.size(); ++i) {
    if (headerName(lines_[i].text, false)) break;
    auto kl = keyLine(lines_[i].text);
    if (!kl) continue;
    if (equalsNoCase(kl->key, key)) {
      // Returns false when the value is already the same, telling the caller nothing changed.
      if (kl->value == v) return false;
      // Keep the key as the file spells it, and whatever stood before "=".
      lines_[i].text = lines_[i].text.substr(0, kl->eq + 1) + v;
      return true;
    }
    insertAt = i + 1;
  }
  if (lines_[insertAt - 1].eol.empty()) lines_[insertAt - 1].eol = eol;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{std::string(key) + "=" + v, eol});
  return true;
}

std::string IniFile::serialize() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += l.eol;
  }
  return out;
}

bool IniFile::save(const std::string& path) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // A symlink is resolved, so the rename replaces the file it points to rather than the link, and
  // the temporary file is made beside that file.
  if (fs::is_symlink(target, ec)) {
    fs::path real = fs::canonical(target, ec);
    if (ec) return false;
    target = real;
  }
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  FileSystem& fsys = fileSystem();
  unsigned mode = 0644;
  FileStatus st;
  // The new file takes the old one's permissions, or 0644 when there is no old file.
  if (fsys.status(target.string(), st) == 0) mode = st.permissions;

  std::string tmp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = fsys.createTemporary(tmp);
  if (fd < 0) return false;
  const std::string bytes = serialize();
  // ok turns false if the write, the permission change or the sync fails; close runs regardless
  // and its failure counts too, and on any failure the temporary file is removed, leaving the
  // target untouched.
  bool ok = writeAll(fd, bytes) && fsys.setPermissions(fd, mode) == 0 && fsys.sync(fd, false) == 0;
  ok = (fsys.close(fd) == 0) && ok;
  if (ok) ok = fsys.rename(tmp, target.string()) == 0;
  if (!ok) {
    fsys.remove(tmp);
    return false;
  }
  (void)fsys.syncFolder(dir.string());  // makes the rename itself durable
  return true;
}

}  // namespace wb
