#pragma once
// A fresh installation per test: the four folders and the settings file
// in a temporary folder, every table of the catalog with its index files,
// the running numbers, and the master data of a small station. Messages
// are recorded, a Quit of the error handler fails the test, and the clock
// of DATE()/TIME() stands still.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/ini_file.h"
#include "shell/core/installation.h"
#include "shell/core/settings.h"
#include "shell/core/shell_functions.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"
#include "weighing/core/step.h"

namespace wb::weighing_test {

using Row = std::map<std::string, Value>;

class QuitThrows : public ErrorHandler {
 public:
  ErrorAnswer handle(const ErrorInfo& e) override {
    seen.push_back(e);
    return answer;
  }
  [[noreturn]] void quit(const ErrorInfo& e) override { throw RuntimeError(e); }
  ErrorAnswer answer = ErrorAnswer::Quit;
  std::vector<ErrorInfo> seen;
};

inline Value T(const char* utf8) { return Value(th(utf8)); }

// 5 March 2024, 10:20:30 local time.
inline std::chrono::system_clock::time_point fixedNow() { return test::localTime(2024, 3, 5, 10, 20, 30); }

class WeighingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    for (const char* sub : {"tables", "data", "backup", "work"}) std::filesystem::create_directories(root_ + "/" + sub);
    initShellStorage();
    registerShellFunctions();
    ASSERT_TRUE(LoadSettings(root_ + "/TRUCK.INI"));
    vars().set("CDRV1", root_ + "/tables/");
    vars().set("CDRV2", root_ + "/data/");
    vars().set("CDRV3", root_ + "/backup/");
    vars().set("CDRV4", root_ + "/work/");
    vars().set("CUSER", "CLERK");
    for (const TableDef& t : catalogTables())
      if (!t.optional) createCatalogTable(t, resolveFolder(vars().text(t.folderVar)));
    seed();
  }

  // A key of the settings file (the screens read [Name] and [Variable]
  // when they open).
  void setScreenKey(const char* section, const char* key, const std::string& value) {
    IniFile ini;
    ini.load(vars().text("VARFILE"));
    ini.set(section, key, value);
    ASSERT_TRUE(ini.save(vars().text("VARFILE")));
  }

  // Appends records to a catalog table held exclusively, its index files
  // kept. REQUIRES: the table is not open (open the screen afterwards).
  void addRecords(const std::string& file, const std::vector<Row>& rows) {
    const TableDef* t = findTable(file);
    ASSERT_NE(t, nullptr) << file;
    const int before = areas().current();
    WorkAreas& w = areas();
    w.select(0);
    ASSERT_TRUE(w.open(catalogTablePath(*t), "FILL", OpenMode::Exclusive));
    for (std::size_t i = 1; i <= t->indexes.size(); ++i)
      w.cur().orderListAdd(catalogIndexPath(*t, static_cast<int>(i)));
    for (const Row& row : rows) {
      ASSERT_TRUE(w.cur().appendBlank());
      for (const auto& [name, value] : row) {
        if (name == "*DELETED") {
          if (value.logical()) w.cur().markDeleted();
        } else {
          w.cur().setField(name, value);
        }
      }
    }
    w.commitAll();
    w.close("FILL");
    w.select(before);
  }

  // Every record of a catalog table in record order, read from the file
  // by a separate read-only area; "*DELETED" holds the mark.
  std::vector<Row> records(const std::string& file) {
    const TableDef* t = findTable(file);
    const int before = areas().current();
    WorkAreas& w = areas();
    w.select(0);
    std::vector<Row> out;
    EXPECT_TRUE(w.open(catalogTablePath(*t), "PEEK", OpenMode::ReadOnly));
    WorkArea& a = w.cur();
    for (a.goTop(); !a.eof(); a.skip(1)) {
      Row r;
      for (const DbfField& f : a.fields()) r[f.name] = a.field(f.name);
      r["*DELETED"] = Value(a.deleted());
      out.push_back(std::move(r));
    }
    w.close("PEEK");
    w.select(before);
    return out;
  }

  // The balance of a row of a balance table, nullopt when there is none.
  std::optional<double> balance(const std::string& file, const std::string& code, const std::string& whouse = "",
                                const char* field = "BALANCE") {
    std::optional<double> found;
    int rows = 0;
    for (const Row& r : records(file)) {
      if (trim(r.at("CODE").text()) != code) continue;
      if (!whouse.empty() && trim(r.at("WHOUSE").text()) != whouse) continue;
      found = r.at(field).number();
      ++rows;
    }
    EXPECT_LE(rows, 1) << "two rows for " << code;
    return found;
  }
  double stock(const std::string& product, const std::string& whouse) {
    return balance("STOCK", product, whouse).value_or(0);
  }
  double account(const std::string& file, const std::string& party) { return balance(file, party).value_or(0); }
  double nextNumber(const std::string& code) {
    for (const Row& r : records("CONSEC"))
      if (trim(r.at("CODE").text()) == code) return r.at("CSNO").number();
    return -1;
  }

  // The truck dialog answering `plate`; nothing for a cancelled dialog.
  static PlateAsker plate(std::optional<std::string> typed) {
    return [typed] { return typed; };
  }

  RecordingPrompter said;
  QuitThrows handler;
  std::string root_;

 private:
  void seed() {
    std::vector<Row> consec;
    for (const std::string& c : runningNumberCodes()) consec.push_back({{"CODE", Value(c)}, {"CSNO", Value(1.0)}});
    addRecords("CONSEC", consec);
    addRecords("FARMER", {{{"CODE", Value("F001")}, {"NAME", T("นายสมชาย ใจดี")}},
                          {{"CODE", Value("F002")}, {"NAME", T("นางสาวมาลี ศรีสุข")}}});
    addRecords("COMPANY", {{{"CODE", Value("C001")}, {"NAME", T("โรงสีไฟเจริญผล")}},
                           {{"CODE", Value("C002")}, {"NAME", T("สหกรณ์การเกษตร")}}});
    addRecords("UNIT", {{{"CODE", Value("KG")}, {"NAME", T("กิโลกรัม")}, {"RATE", Value(1.0)}},
                        {{"CODE", Value("TON")}, {"NAME", T("ตัน")}, {"RATE", Value(1000.0)}},
                        {{"CODE", Value("LOT")}, {"NAME", T("กอง")}, {"RATE", Value(0.0)}}});
    addRecords(
        "PRODUCT",
        {{{"CODE", Value("P001")},
          {"NAME", T("ข้าวเปลือกเจ้า")},
          {"PRICE1", Value(8.5)},
          {"UNIT1", Value("KG")},
          {"PRICE2", Value(8500.0)},
          {"UNIT2", Value("TON")}},
         {{"CODE", Value("P002")},
          {"NAME", T("ข้าวโพด")},
          {"PRICE1", Value(12.25)},
          {"UNIT1", Value("KG")},
          {"PRICE3", Value(11000.0)},
          {"UNIT3", Value("TON")}},
         {{"CODE", Value("P0021")}, {"NAME", T("ข้าวโพดพิเศษ")}, {"PRICE1", Value(99.0)}, {"UNIT1", Value("KG")}}});
    addRecords("WHOUSE",
               {{{"CODE", Value("W01")}, {"NAME", T("โกดัง 1")}}, {{"CODE", Value("W02")}, {"NAME", T("โกดัง 2")}}});
    addRecords("MOISTURE",
               {{{"CODE", Value("M15")}, {"NAME", T("ความชื้น 15%")}, {"PRICE", Value(100.0)}, {"WEIGHT", Value(15.0)}}});
    addRecords("MIXTURE",
               {{{"CODE", Value("X2")}, {"NAME", T("สิ่งเจือปน 2%")}, {"PRICE", Value(50.0)}, {"WEIGHT", Value(10.0)}}});
    addRecords("QUALITY", {{{"CODE", Value("QA")}, {"NAME", T("เกรด A")}}});
  }

  // Destroyed bottom-up: the work areas close first, the folder goes last.
  test::ScratchDir scratch_{"wbweigh"};
  test::ScopedPrompter prompter_{&said};
  test::ScopedErrorHandler errors_{&handler};
  test::ScopedClock clock_{fixedNow()};
  test::ScopedProcessState state_;
};

}  // namespace wb::weighing_test
