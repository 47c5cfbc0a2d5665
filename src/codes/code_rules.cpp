/*
 * The code-table rules, each on the current work area. Small helpers read the raw CODE and NAME
 * bytes of the current record, RecordMark remembers a position to return to, and fullCodeKey turns
 * a typed code into the exact index key. The duplicate check, the lookup, the prefix seek and
 * find-next all move the record pointer and, when they find nothing, put it back through a
 * RecordMark.
 */
#include "code_rules.h"

#include "storage/core/order.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/value.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

WorkArea& cur() { return areas().cur(); }

bool beginsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string codeOfCurrent() {
  WorkArea& a = cur();
  const int f = a.fieldIndex("CODE");
  // A table without the field gives an empty string rather than failing.
  return f < 0 ? std::string() : std::string(a.fieldBytes(f));
}

std::string nameOfCurrent() {
  WorkArea& a = cur();
  const int f = a.fieldIndex("NAME");
  return f < 0 ? std::string() : std::string(a.fieldBytes(f));
}

}  // namespace

RecordMark::RecordMark() : recno_(cur().recno()), eof_(cur().eof()) {}

void RecordMark::restore() const {
  // The phantom's number grows when another workstation appends; going to
  // record 0 always lands on the phantom.
  cur().goTo(eof_ ? 0 : recno_);
}

std::size_t codeKeyWidth() {
  WorkArea& a = cur();
  if (Order* o = a.orderAt(a.order())) return static_cast<std::size_t>(o->keySize());
  const int f = a.fieldIndex("CODE");
  // Zero when the area has neither a controlling order nor a CODE field; fullCodeKey then returns
  // empty for any code.
  return f < 0 ? 0 : static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(f)].width);
}

std::string fullCodeKey(std::string_view code) {
  const std::size_t width = codeKeyWidth();
  std::string text = trimRight(upper(code));
  // With width 6, " ab12" becomes "AB12" and then "AB12  "; "ABCDEFG" is empty, as no key can hold
  // it.
  if (text.size() > width) return {};
  return padRight(text, width);
}

bool CODCHK(const std::string& oldCode, const std::string& newCode, int order) {
  if (newCode == oldCode) return true;
  WorkArea& a = cur();
  RecordMark mark;
  a.setOrder(order);
  const std::string key = fullCodeKey(newCode);
  // An empty key is treated as not found, so a code wider than the key passes the check.
  const bool found = !key.empty() && a.seekKey(key);
  // Order 1 is set back before the mark is restored, whatever order was controlling on entry.
  a.setOrder(1);
  mark.restore();
  if (!found) return true;
  prompter().alert(th(kMsgDuplicateCode), th(kTitleWarning));
  return false;
}

CodeLookup lookupCode(std::string_view code) {
  WorkArea& a = cur();
  const std::string key = fullCodeKey(code);
  if (!key.empty() && a.seekKey(key)) return {LookupStart::Exact, {}};
  const std::string prefix = trim(upper(code));
  // Reached only when the exact seek failed; the prefix is trimmed on both sides, so " a1 " looks
  // for codes starting "A1".
  if (a.seekKey(prefix)) return {LookupStart::Prefix, prefix};
  a.goTop();
  return {LookupStart::None, {}};
}

bool seekCodePrefix(std::string_view codeText) {
  RecordMark mark;
  if (cur().seekKey(trim(upper(codeText)))) return true;
  mark.restore();
  prompter().info(th(kMsgCodeNotFound), th(kTitleCodeTable));
  return false;
}

bool searchNextCode(std::string_view codeText, std::string_view searchText) {
  const std::string t = trim(upper(searchText));
  const std::string p = trim(codeText);
  if (t.empty()) return false;
  WorkArea& a = cur();
  RecordMark mark;
  // Starting one record on lets repeated calls step from match to match.
  a.skip(1);
  // Stops at the end, at the first code outside the prefix, or at a match; for search text "rice"
  // the record with code "A100" and name "Rice bran" matches, since "A100RICE BRAN" contains
  // "RICE".
  while (!a.eof() && beginsWith(codeOfCurrent(), p) &&
         upper(codeOfCurrent() + nameOfCurrent()).find(t) == std::string::npos)
    a.skip(1);
  if (a.eof() || !beginsWith(codeOfCurrent(), p)) {
    prompter().alert(th(kMsgSearchNotFound), th(kTitleCodeSearch));
    mark.restore();
    return false;
  }
  return true;
}

}  // namespace wb
