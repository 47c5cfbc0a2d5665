#pragma once
// The rules of the code tables that need no window: the duplicate-code
// check of the editors (CODCHK), where a lookup starts, and the
// positioning of the browse's code filter and find-next. Each works on the
// current work area, which holds a code table with its code index as the
// controlling order, and speaks to the operator through prompter().
// Texts are Windows-874 bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace wb {

// The current record of the current area, to come back to after looking
// elsewhere (the phantom record stays the phantom record).
class RecordMark {
 public:
  RecordMark();
  void restore() const;
  std::uint32_t recno() const { return recno_; }
  bool atEnd() const { return eof_; }

 private:
  std::uint32_t recno_;
  bool eof_;
};

// Width of the controlling order's key (the width of CODE).
std::size_t codeKeyWidth();

// A code as the index holds it: `code` upper-cased and blank-padded to the
// key's width. Empty when its non-blank part is wider than the key (no
// record can hold it).
std::string fullCodeKey(std::string_view code);

// True when `newCode` equals `oldCode`, or no record (marked ones
// included) holds it in index order `order`. Otherwise alerts "รหัสนี้มีใน
// ตารางข้อมูลแล้ว !" ("คำเตือน") and returns false. The position is kept
// and order 1 is controlling again afterwards.
bool CODCHK(const std::string& oldCode, const std::string& newCode, int order = 1);

// Where a lookup of `code` starts.
enum class LookupStart {
  Exact,   // a record holds the code exactly; it is current
  Prefix,  // positioned on the first code that begins with the trimmed text
  None,    // positioned on the first record (EOF when the table is empty)
};
struct CodeLookup {
  LookupStart start;
  std::string filter;  // the initial filter text (trimmed, upper case)
};
CodeLookup lookupCode(std::string_view code);

// CFILTER's positioning: on the first code that begins with the trimmed,
// upper-cased text. When there is none the position stays and "ไม่พบรหัส
// ที่ระบุ" ("ตารางรหัส") is shown. True when found.
bool seekCodePrefix(std::string_view codeText);

// CSEARCH's find-next: from the record after the current one, forward
// while the codes begin with the trimmed `codeText`, the first whose
// upper-cased CODE + NAME contains the trimmed, upper-cased `searchText`.
// When there is none the position stays and the alert "ไม่พบข้อมูลที่ระบุ !"
// ("  ส่วนทำการค้นหา") is shown. An empty search text does nothing. True
// when a record was found.
bool searchNextCode(std::string_view codeText, std::string_view searchText);

// Messages of the code tables (UTF-8; th() them to show or compare).
inline constexpr const char* kMsgCodeNotFound = "ไม่พบรหัสที่ระบุ";
inline constexpr const char* kTitleCodeTable = "ตารางรหัส";
inline constexpr const char* kMsgSearchNotFound = "ไม่พบข้อมูลที่ระบุ !";
inline constexpr const char* kTitleCodeSearch = "  ส่วนทำการค้นหา";
inline constexpr const char* kMsgDuplicateCode = "รหัสนี้มีในตารางข้อมูลแล้ว !";
inline constexpr const char* kTitleWarning = "คำเตือน";
inline constexpr const char* kMsgMarkedRecord = "ข้อมูลถูกทำเครื่องหมายลบ !";
inline constexpr const char* kTitleCodeTables = "  ส่วนตารางรหัส";
inline constexpr const char* kMsgCannotEdit = "ไม่สามารถแก้ไขข้อมูลนี้ได้";
inline constexpr const char* kTitleCannotEdit = "ส่วนทำการแก้ไขรหัสข้อมูล";
inline constexpr const char* kMsgNoCodeData = "ไม่มีข้อมูลในตารางรหัส !";
inline constexpr const char* kTitleEditCodes = "  ส่วนแก้ไขข้อมูลในตารางรหัส";
inline constexpr const char* kAskMark = "สั่งทำเครื่องหมายลบ";
inline constexpr const char* kAskMarkInUse = "รหัสนี้ยังมีการใช้งานอยู่ ต้องการลบหรือไม่";
inline constexpr const char* kAskUnmark = "ยกเลิกเครื่องหมายลบ";
inline constexpr const char* kTitleConfirm = "กรุณายืนยันการทำงาน";

}  // namespace wb
