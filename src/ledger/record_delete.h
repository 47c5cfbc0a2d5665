#pragma once
// Marking and unmarking the current record of a transaction screen
// ("wdata") as deleted, with its balances and an audit entry (PDELETE).
// Records are never removed here; a marked record stays in every list.
//
// After the confirmation (default No) the record is locked and read
// again; when its state, deletion mark or settled amount changed since it
// was shown, nothing is done ("ข้อมูลถูกแก้ไขจากเครื่องอื่นแล้ว ..."). The
// lock is held from the reversal of the balances through the mark to
// their re-application.
//
// A weighing whose settled amount CLEAR is not 0 is neither marked nor
// unmarked ("รายการนี้มีบันทึกการชำระแล้ว"): its settling payment line must
// go first, otherwise the final balances would depend on the order of the
// deletions.
//
// Kinds: "TRK01" ... "TRK05" (balances only for finished records),
// "MON01" ... "MON04", "STK01" (no document balance). MON01, MON02 and
// STK01 take their detail lines (table "detail", INDENT of the document)
// along; the amount of MON01 and MON02 becomes 0 on delete and the total
// of the lines live again on undelete; a line marked on its own (listed
// in "DelLine") stays marked.

#include <string_view>

namespace wb {

void PDELETE(std::string_view kind);

// Texts (UTF-8).
inline constexpr const char* kAskUndelete = "ยกเลิกการสั่งลบข้อมูลนี้";
inline constexpr const char* kAskDelete = "สั่งทำเครื่องหมายลบข้อมูลนี้";
inline constexpr const char* kTitleConfirm = "  กรุณายืนยันการทำงาน";
inline constexpr const char* kAuditDeleted = "สั่งลบข้อมูล";
inline constexpr const char* kAuditUndeleted = "สั่งยกเลิการลบ";

}  // namespace wb
