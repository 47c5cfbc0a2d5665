/*
 * Reads the text manifests that come with the peer index and table fixtures, and turns table
 * records into the key bytes an index holds. readNtxManifest sorts lines into named facts ('#'
 * lines) and record-number/hex-key entries (all other lines). readDbfManifest learns field names,
 * types and sizes from the "#recno" header line, then reads one record per tab-separated line in
 * that column order. The header must therefore come before the records. fixtureKey uses the
 * manifest's types to render each "+"-joined term of a key text.
 */
#include "ntx_test_util.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/index/ntx_key.h"

namespace wb::test {

// Each byte becomes two upper-case hex digits, high nibble first, so the result is twice the input
// length; for example, byte 0x4A gives "4A".
std::string toHex(const std::string& bytes) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

std::string fromHex(const std::string& hex) {
  std::string s;
  // Takes two digits at a time, so a trailing odd digit is dropped; std::stoi throws on a pair
  // that is not hex.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) s += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return s;
}

NtxManifest readNtxManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  NtxManifest m;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      // "# name value name value | name value ..."; keyexpr runs to " |".
      std::string rest = line.substr(1);
      // " keyexpr " is nine characters, hence ke + 9. The expression may hold spaces, so it is cut
      // out whole up to " |" before the rest is split on whitespace.
      std::size_t ke = rest.find(" keyexpr ");
      if (ke != std::string::npos) {
        std::size_t bar = rest.find(" |", ke);
        m.facts["keyexpr"] = rest.substr(ke + 9, bar - ke - 9);
        rest = rest.substr(bar + 2);
      }
      std::size_t fr = rest.find(" for ");
      // With "unique" present, the for-clause runs from after " for " (five characters) up to "
      // tagname ". It is stored whole and spliced out, keeping " tagname" onward.
      if (fr != std::string::npos && rest.find("unique") != std::string::npos) {
        std::size_t tag = rest.find(" tagname ");
        m.facts["for"] = rest.substr(fr + 5, tag - fr - 5);
        rest = rest.substr(0, fr) + rest.substr(tag);
      }
      std::istringstream ss(rest);
      std::string k, v;
      // The remaining words are read as name/value pairs. A lone "|" separator is skipped, and a
      // name with no value ends the loop.
      while (ss >> k) {
        if (k == "|") continue;
        if (!(ss >> v)) break;
        m.facts[k] = v;
      }
      continue;
    }
    // Entry lines are "recno<TAB>hexkey"; for example, "12\t4142" gives key "AB" with record 12.
    auto tab = line.find('\t');
    m.entries.push_back(
        OrderKey{fromHex(line.substr(tab + 1)), static_cast<std::uint32_t>(std::stoul(line.substr(0, tab)))});
  }
  return m;
}

namespace {

// Drops the first and last characters (the quotes) and turns each "\xHH" into its byte. The i += 3
// plus the loop's ++i steps over the backslash, the x and both digits; for example, quoted a\x41
// gives "aA".
std::string unquote(const std::string& s) {
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '\\' && s[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Every tab splits, so empty columns are kept: n tabs give n + 1 columns, and a line without tabs
// gives one.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> v;
  std::size_t start = 0;
  for (;;) {
    std::size_t t = line.find('\t', start);
    v.push_back(line.substr(start, t - start));
    if (t == std::string::npos) break;
    start = t + 1;
  }
  return v;
}

}  // namespace

DbfManifest readDbfManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  DbfManifest m;
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#recno", 0) == 0) {
      auto cols = splitTabs(line);
      // Columns 0 and 1 of the header are the record number and the deleted flag, so fields start
      // at column 2.
      for (std::size_t i = 2; i < cols.size(); ++i) {
        // NAME:T:W:D
        std::istringstream ss(cols[i]);
        std::string name, type, w, d;
        std::getline(ss, name, ':');
        std::getline(ss, type, ':');
        std::getline(ss, w, ':');
        std::getline(ss, d, ':');
        names.push_back(name);
        m.types[name] = type[0];
        m.sizes[name] = {std::stoi(w), std::stoi(d)};
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    auto cols = splitTabs(line);
    DbfRecord r;
    r.recno = static_cast<std::uint32_t>(std::stoul(cols[0]));
    r.deleted = cols[1] == "1";
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& c = cols.at(i + 2);
      // C fields lose their quoting and other types stay as written. cols.at throws if a record
      // line has fewer columns than the header named.
      r.fields[names[i]] = m.types[names[i]] == 'C' ? unquote(c) : c;
    }
    m.records.push_back(std::move(r));
  }
  return m;
}

std::string fixtureKey(const DbfManifest& m, const DbfRecord& r, const std::string& keyText, int keySize,
                       int decimals) {
  // The key text is upper-cased and split on '+'. A DTOS(f) term appends that date's DTOS text, N
  // and D fields go through ntxKey with keySize and decimals, and any other field appends its
  // stored text. For example, "code+dtos(dt)" yields CODE's text followed by DT's date string.
  // Each map .at throws std::out_of_range for an unknown field name.
  std::string key;
  std::string text = upper(keyText);
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = text.find('+', start);
    std::string term = text.substr(start, plus - start);
    if (term.rfind("DTOS(", 0) == 0) {
      // Offset 5 skips "DTOS(" and size - 6 also drops the closing ")".
      std::string f = term.substr(5, term.size() - 6);
      key += DTOS(STOD(r.fields.at(f)));
    } else if (m.types.at(term) == 'N') {
      key += ntxKey(Value(std::strtod(r.fields.at(term).c_str(), nullptr)), keySize, decimals);
    } else if (m.types.at(term) == 'D') {
      key += ntxKey(Value::date(STOD(r.fields.at(term))), keySize, decimals);
    } else {
      key += r.fields.at(term);
    }
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return key;
}

}  // namespace wb::test
