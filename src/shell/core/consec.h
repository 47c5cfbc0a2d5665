#pragma once
// Running numbers: the table "CONSEC" in the code-table folder (CDRV1), one
// record per series ("TRK01" ... "TRK05", "MON01" ... "MON04", "STK01")
// whose CSNO is the next number to issue. Numbers are six-digit texts.
//
// Taking a number reads and advances CSNO under the record's lock, so two
// workstations never take the same number. The records must exist; this
// never creates one.

#include <optional>
#include <string>
#include <string_view>

namespace wb {

// The number of series `key`: with `take` false the next one (a preview),
// with `take` true the number taken, the counter advanced. Empty when the
// table cannot be opened or the series does not exist, after the message.
// Opens "CONSEC" under the alias "Consec" (closing an area that held it)
// and closes it again; the area current before is current again after.
std::optional<std::string> takeRunningNumber(std::string_view key, bool take);

// The program's interface: mode "R" reads the next number, "W" takes it.
// "000000" when no number can be given (after the message). Callers must
// then stop instead of saving a document numbered "000000": use
// takeRunningNumber to tell failure from a real number.
std::string CONSEC(std::string_view key, std::string_view mode);

// Messages and title (UTF-8).
inline constexpr const char* kConsecCannotOpen = "แฟ้มเลขใบชั่งไม่สามารถเปิดได้";
inline constexpr const char* kConsecNotFound = "ไม่พบเลขลำดับของระบบ ";
inline constexpr const char* kConsecTitle = "  ส่วนกำหนดเลขใบชั่ง";

}  // namespace wb
