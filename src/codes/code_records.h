#pragma once
// Writing code records the system's way, on the current work area: the
// append and the record lock wait until they succeed (ADD_REC(0),
// REC_LOCK(0)), the fields are assigned, everything is committed and all
// locks released. No lock is held across a dialog.

#include <string>
#include <utility>
#include <vector>

#include "storage/core/value.h"

namespace wb {

using FieldValues = std::vector<std::pair<std::string, Value>>;

// Writes `fields` to the current record, or to a new record appended
// first when `adding` (the new record is current afterwards). Fields not
// listed keep what the record holds, so a write never touches what another
// dialog of the same record (password, rights) stored. False when the
// current area holds no table, or when not adding and there is no current
// record.
bool writeCodeRecord(bool adding, const FieldValues& fields);

// The deletion mark toggle: asks "สั่งทำเครื่องหมายลบ" (or "ยกเลิกเครื่องหมายลบ"
// for a marked record), "กรุณายืนยันการทำงาน", with No as the default; on Yes
// sets or clears the mark under the record lock. True when the mark
// changed. Does nothing past the last record. `inUse`: the record's code
// is still used (code_usage.h); marking it asks "รหัสนี้ยังมีการใช้งานอยู่
// ต้องการลบหรือไม่" instead, No again the default.
bool toggleDeletionMark(bool inUse = false);

}  // namespace wb
