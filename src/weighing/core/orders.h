#pragma once
// Purchase orders on the sale and goods-returned-in screens (kinds 3, 4)
// under order control ([Misc] Order "1", CORCTRL): remark 4 holds the order
// number, the order gives the price, a sale warns when it uses its order
// up, and the save refuses an order that does not exist.
//
// Orders are the table open as "Order" (index company+product+code). An
// order is named by the customer, the product and the first 10 characters
// of remark 4, each padded to its field's width on disk. Every function
// ends with "wdata" selected.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/core/date.h"

namespace wb {

// A row of the order list.
struct OrderRow {
  std::uint32_t recno = 0;
  std::string code;  // Windows-874, as stored
  Date date = kEmptyDate;
  double price = 0;
  double orderedWeight = 0;
  double orderedAmount = 0;
  double outstandingWeight = 0;  // ORWEIGHT - WEIGHT
  double outstandingAmount = 0;  // ORAMOUNT - AMOUNT
  bool deleted = false;          // shown in red, cannot be chosen
};

// What leaving remark 4 comes to before any dialog.
struct OrderLookup {
  enum Answer { Accept, Refuse, List } answer = Accept;
  // List: the orders of the buffer's customer and product in key order,
  // and the row the list starts on.
  std::vector<OrderRow> rows;
  std::size_t start = 0;
};

// Remark 4 empty: Accept. An order of exactly that number: CPRICE := its
// price, Accept; when it carries the deletion mark, List instead (unless
// remark 4 is the number the record already stores). Otherwise the
// nearest following number of this customer and product: List from it,
// else from their first order; none at all: the message
// "ไม่พบข้อมูลใบสั่งซื้อ" and Refuse.
OrderLookup findOrder();

// A row chosen in the list: CREMARK4 := its number, CPRICE := its price,
// both redrawn, true. A row carrying the deletion mark: a beep, false,
// nothing changed.
bool chooseOrder(const OrderRow& row);

// The list dialog: shows `rows` from `start`, calls chooseOrder for the
// operator's choice; true when a row was chosen.
using OrderPicker = std::function<bool(const std::vector<OrderRow>& rows, std::size_t start)>;

// The check of remark 4 when it is left under order control: true accepts
// the field (the recalculation then runs), false keeps the focus in it.
// Closing the list without a choice refuses, remark 4 as typed.
bool POPORDER(const OrderPicker& pick);

// The save's check (kinds 3, 4 under order control, remark 4 not empty):
// the order of the buffer exists. Otherwise the message
// "ไม่พบข้อมูลใบสั่งซื้อ" and false.
bool orderOfBufferExists();

// The sale check of kind 3 under order control, remark 4 not empty: the
// order of the buffer, less what is delivered on it, less CQTY / CAMOUNT,
// leaves nothing of its weight or of its amount: the warning
// "ยอดขายเกินกว่าจำนวนสั่ง". The stored record's QTY and AMOUNT count back
// when it is finished, unmarked and names the same order. Never stops
// the save; true when it warned.
bool saleCheck();

// Messages and titles (UTF-8).
inline constexpr const char* kTitleOrderList = "  รายการข้อมูลใบสั่งซื้อ";
inline constexpr const char* kMsgNoOrder = "ไม่พบข้อมูลใบสั่งซื้อ";
inline constexpr const char* kTitleOrderCheck = "  ส่วนการตรวจสอบข้อมูลใบสั่งซื้อ";
inline constexpr const char* kMsgSaleOverOrder = "ยอดขายเกินกว่าจำนวนสั่ง";
inline constexpr const char* kTitleSaleCheck = "  ส่วนการตรวจสอบยอดการสั่ง";

}  // namespace wb
