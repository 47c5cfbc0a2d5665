#pragma once
// A scratch installation with the twelve code tables, each holding three
// codes (A01, A02, B01; the employee table also ADMIN), a logged-in
// administrator, message boxes the robot records, and one QApplication on
// the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "codes/code_tables.h"
#include "shell/core/password_transform.h"
#include "storage/catalog/install_fixture.h"
#include "storage/table/dbf_table.h"
#include "ui/browse.h"
#include "ui/messages.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb::codes_test {

using uitest::ensureApp;

inline QString u8(const char* s) { return QString::fromUtf8(s); }
inline QString u8(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// Captions of the browse and editor buttons.
inline const QString kAdd = u8("เพิ่ม");
inline const QString kEdit = u8("แก้ไข");
inline const QString kOk = u8("ตกลง");
inline const QString kSave = u8("บันทึก");
inline const QString kCancel = u8("ยกเลิก");

// A stored record read straight from the file, the way another program
// would see it.
struct StoredRecord {
  bool found = false;
  bool deleted = false;
  std::map<std::string, std::string> fields;  // name -> bytes as stored
  std::string operator[](const std::string& f) const {
    auto it = fields.find(f);
    return it == fields.end() ? std::string() : trimRight(it->second);
  }
};

class CodesTest : public install_test::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    ensureApp();
    setPrompter(&boxes_);
    for (int n = 1; n <= kCodeTableCount; ++n) {
      const TableDef& t = create(codeTable(n).file);
      std::vector<std::map<std::string, Value>> rows = {
          {{"CODE", Value("A01")}, {"NAME", Value(th("รายการหนึ่ง"))}},
          {{"CODE", Value("A02")}, {"NAME", Value(th("รายการสอง"))}},
          {{"CODE", Value("B01")}, {"NAME", Value(th("อื่นๆ"))}},
      };
      if (n == 4)
        rows.push_back({{"CODE", Value("ADMIN")},
                        {"NAME", Value(th("ผู้ดูแลระบบ"))},
                        {"PASS_W", Value(ENCRYPT("SECRET"))},
                        {"TRUSTEE", Value(std::string(42, '6'))}});
      if (n == 11)
        for (auto& r : rows) r["CSNO"] = Value(17.0);
      addRecords(t.file, rows);
    }
    logIn("ADMIN", std::string(42, '6'));
  }

  void logIn(const std::string& user, const std::string& rights) {
    vars().set("CUSER", user);
    vars().set("CLOGIN", user);
    vars().set("CTRUSTEE", rights);
  }
  // Full rights everywhere except `level` at `position`.
  static std::string rightsWith(int position, char level) {
    std::string r(42, '6');
    r[static_cast<std::size_t>(position - 1)] = level;
    return r;
  }

  StoredRecord stored(int table, const std::string& code) {
    StoredRecord r;
    auto t = DbfTable::open(tables_ + codeTable(table).file + ".DBF", OpenMode::ReadOnly);
    std::string rec;
    for (std::uint32_t n = 1; n <= t->recordCount(); ++n) {
      t->readRecord(n, rec);
      std::map<std::string, std::string> f;
      for (const DbfField& d : t->fields())
        f[d.name] = rec.substr(static_cast<std::size_t>(d.offset), static_cast<std::size_t>(d.width));
      if (trimRight(f["CODE"]) != code) continue;
      r.found = true;
      r.deleted = rec[0] == '*';
      r.fields = std::move(f);
    }
    return r;
  }
  std::uint32_t storedCount(int table) {
    return DbfTable::open(tables_ + codeTable(table).file + ".DBF", OpenMode::ReadOnly)->recordCount();
  }

  // The texts of the browse's current row, and its text colour.
  static std::string currentCode(ui::Screen& s) {
    auto* b = s.find<ui::Browse>("codeBrowse");
    const int row = b->currentRowIndex();
    if (row < 0) return "<none>";
    return b->model()->index(row, 0).data().toString().trimmed().toStdString();
  }
  static int rowOf(ui::Screen& s, const std::string& code) {
    auto* b = s.find<ui::Browse>("codeBrowse");
    for (int r = 0; r < b->model()->rowCount(); ++r)
      if (b->model()->index(r, 0).data().toString().trimmed().toStdString() == code) return r;
    throw ui::RobotFailure("no row " + code);
  }
  static QColor rowText(ui::Screen& s, int row) {
    auto* b = s.find<ui::Browse>("codeBrowse");
    return b->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
  }
  static QString title(int table) { return QString::fromUtf8(codeTableInfo(table).title).trimmed(); }

  ui::BoxPrompter boxes_;
};

}  // namespace wb::codes_test
