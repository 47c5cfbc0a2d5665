/*
 * Describes the twelve code tables in a fixed array ordered by table number, so entry n-1
 * describes table n. codeTableInfo checks the number and indexes the array, and codeTableLevel
 * reads the user's level at that entry's rights position through userLevel.
 */
#include "code_tables.h"

#include <stdexcept>

#include "users/rights.h"

namespace wb {

namespace {

// Entries must stay in table order, because codeTableInfo finds table n at index n-1 without
// comparing the number field.
const CodeTableInfo kTables[kCodeTableCount] = {
    {1, "  ส่วนจัดการตารางรหัสผู้ขาย", "  รหัสผู้ขาย", "  ชื่อผู้ขาย", nullptr, 17, "Farmer->code", "farmer"},
    {2, "  ส่วนจัดการตารางรหัสลูกค้า", "  รหัสลูกค้า", "  ชื่อลูกค้า", nullptr, 18, "Company->code", "company"},
    {3, "  ส่วนจัดการตารางรหัสสินค้า", "  รหัสสินค้า", "  ชื่อสินค้า", nullptr, 19, "Product->code", "product"},
    {4, "  ส่วนจัดการตารางรหัสพนักงาน", "  รหัสพนักงาน", "  ชื่อพนักงาน", nullptr, 20, "Employee->code", "employee"},
    {5, "  ส่วนจัดการตารางรหัสคลังสินค้า", "  รหัสคลังสินค้า", "  ชื่อคลังสินค้า", nullptr, 21, "WHouse->code", "warehouse"},
    {6, "  ส่วนจัดการตารางรหัสหน่วยนับ", "  รหัสหน่วยนับ", "  ชื่อหน่วยนับ", nullptr, 22, "Unit->code", "unit"},
    {7, "  ส่วนจัดการตารางรหัสทะเบียนรถ", "  รหัสทะเบียนรถ", "  ชื่อทะเบียนรถ", nullptr, 23, "TruckDt->code", "truck"},
    {8, "  ส่วนจัดการตารางรหัสความชื้น", "  รหัสความชื้น", "  รายละเอียด", nullptr, 24, "Moisture->code", "moisture"},
    {9, "  ส่วนจัดการตารางรหัสสิ่งเจือปน", "  รหัสสิ่งเจือปน", "  รายละเอียด", nullptr, 25, "Mixture->code", "impurity"},
    {10, "  ส่วนจัดการตารางรหัสคุณภาพ", "  รหัสคุณภาพ", "  รายละเอียด", nullptr, 26, "Quality->code", "quality"},
    {11, "  ส่วนจัดการตารางรหัสเลขลำดับ", "  รหัสเลขลำดับ", "  รายละเอียด", "  เลขที่", 27, "Consec->code", "running-number"},
    {12, "  ส่วนจัดการตารางรหัสรายงาน", "  รหัสรายงาน", "  ชื่อรายงาน", nullptr, 28, "RepList->code", "report"},
};

}  // namespace

const CodeTableInfo& codeTableInfo(int n) {
  // The number is checked before indexing, so table 0 or 13 throws instead of reading outside the
  // array.
  if (n < 1 || n > kCodeTableCount) throw std::out_of_range("code table number");
  return kTables[n - 1];
}

// Throws like codeTableInfo for a number outside 1-12.
int codeTableLevel(int n) { return userLevel(codeTableInfo(n).rightsPosition); }

}  // namespace wb
