/*
 * Builds a throwaway installation for the weighing benchmarks: a temporary root with its
 * subfolders, the shell storage, the settings, folder variables pointing into that root, and every
 * non-optional catalog table created empty. Tables are filled lazily, and only once each:
 * weighings(kind) fills WDATA1-WDATA5 and orders() fills ORACC. Each fill opens the table
 * exclusively in work area 0, appends, commits, closes, and then rebuilds the indexes.
 * installation() keeps a single instance per process, so a table filled for one benchmark is
 * reused by the next, and the root is deleted at static destruction.
 */
#pragma once
// An installation in a temporary folder holding 200,000 weighings of about
// 300 a day in the table of each weighing kind asked for, plates and
// parties repeating, a tenth still waiting; and, when asked for, 200,000
// purchase orders, 2,000 for each of 100 customers and one product.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/core/installation.h"
#include "shell/core/settings.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb::bench {

// Number of weighings per kind; because i stays below 1,000,000, the i % 1000000 in the ticket
// never wraps.
constexpr std::uint32_t kRecords = 200000;

constexpr std::uint32_t kOrdersPerCustomer = 2000;
constexpr std::uint32_t kOrderCustomers = 100;

class Installation {
 public:
  Installation() {
    // mkdtemp rewrites the trailing XXXXXX in place, which is why it is given a mutable copy;
    // root_ takes the path it returns.
    std::string tmpl = (std::filesystem::temp_directory_path() / "wbweighbench.XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    for (const char* sub : {"tables", "data", "backup", "work"}) std::filesystem::create_directories(root_ + "/" + sub);
    initShellStorage();
    // Prompts go to the recording prompter, so no step of the setup waits for an operator.
    setPrompter(&quiet_);
    LoadSettings(root_ + "/TRUCK.INI");
    // CDRV1, CDRV2 and CDRV4 point into the root, and resolveFolder on each table's folder
    // variable then places every catalog table under it.
    vars().set("CDRV1", root_ + "/tables/");
    vars().set("CDRV2", root_ + "/data/");
    vars().set("CDRV4", root_ + "/work/");
    for (const TableDef& t : catalogTables())
      if (!t.optional) createCatalogTable(t, resolveFolder(vars().text(t.folderVar)));
  }
  // The work areas are closed before the tree is removed, and the error_code overload of
  // remove_all keeps a removal failure from throwing out of the destructor.
  ~Installation() {
    areas().closeAll();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // The weighing table of `kind` (1-5) filled, once.
  void weighings(int kind) {
    // kind must be 1-5 because it indexes filled_ as kind - 1.
    if (filled_[kind - 1]) return;
    fill(kind);
    filled_[kind - 1] = true;
  }

  // The purchase orders filled, once.
  void orders() {
    if (orders_) return;
    const TableDef& t = *findTable("ORACC");
    WorkAreas& w = areas();
    w.select(0);
    w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    char buf[32];
    for (std::uint32_t c = 0; c < kOrderCustomers; ++c) {
      // Customer codes are C followed by four digits, running from C0000 to C0099.
      std::snprintf(buf, sizeof buf, "C%04u", c);
      const std::string customer = buf;
      for (std::uint32_t i = 0; i < kOrdersPerCustomer; ++i) {
        a.appendBlank();
        // Order codes PO-000000 to PO-001999 repeat for every customer, so a code picks out a
        // single order only together with COMPANY.
        std::snprintf(buf, sizeof buf, "PO-%06u", i);
        a.setField("CODE", Value(std::string(buf)));
        a.setField("COMPANY", Value(customer));
        a.setField("PRODUCT", Value("P001"));
        // i / 10 puts ten orders on each day, so one customer's 2,000 orders span 200 days.
        a.setField("DATE", Value::date(makeDate(2022, 1, 1) + static_cast<Date>(i / 10)));
        a.setField("PRICE", Value(9.5));
        a.setField("ORWEIGHT", Value(30000.0));
        a.setField("ORAMOUNT", Value(285000.0));
        // i never reaches 30000 here, so i % 30000 is just i; AMOUNT is 9.5 times that weight.
        a.setField("WEIGHT", Value(static_cast<double>(i % 30000)));
        a.setField("AMOUNT", Value(9.5 * (i % 30000)));
      }
    }
    w.commitAll();
    w.close("FILL");
    // The indexes are rebuilt once, after the whole fill has been committed and closed, so they
    // cover every appended order.
    rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
    orders_ = true;
  }

 private:
  void fill(int kind) {
    const TableDef& t = *findTable("WDATA" + std::to_string(kind));
    // Kinds 1 and 2 get parties prefixed with F, and kinds 3-5 get parties prefixed with C.
    const char* party = kind <= 2 ? "F" : "C";
    WorkAreas& w = areas();
    w.select(0);
    w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    const Date first = makeDate(2022, 1, 1);
    char buf[32];
    // Counting from 1 makes tickets run from 000001 to 200000, and makes the first day hold only
    // records 1-299, because i / 300 reaches 1 at record 300.
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
      a.appendBlank();
      std::snprintf(buf, sizeof buf, "%06u", i % 1000000);
      a.setField("TICKET", Value(std::string(buf)));
      a.setField("STAT", Value(i % 10 ? "2" : "1"));
      a.setField("TRUCK", Value("82-" + std::to_string(1000 + (i * 7919u) % 9000)));
      a.setField("COMPANY", Value(party + std::to_string(i % 700)));
      // Only kinds 3 and 4 get a REMARK4, filled with "PO-" plus i % 2000 without zero padding, so
      // the text runs from PO-0 to PO-1999.
      if (kind == 3 || kind == 4) a.setField("REMARK4", Value("PO-" + std::to_string(i % 2000)));
      a.setField("PRODUCT", Value("P00" + std::to_string(1 + i % 3)));
      a.setField("WHOUSE", Value("W01"));
      a.setField("UNIT", Value("KG"));
      a.setField("DAYIN", Value::date(first + static_cast<Date>(i / 300)));
      unsigned minute = 6 * 60 + (i % 300) * 2;
      std::snprintf(buf, sizeof buf, "%02u:%02u", minute / 60 % 24, minute % 60);
      a.setField("TMIN", Value(std::string(buf)));
      a.setField("WIN", Value(20000.0 + i % 5000));
      a.setField("WOUT", Value(8000.0 + i % 3000));
      a.setField("RATE", Value(1.0));
      a.setField("PRICE", Value(9.425));
      a.setField("AMOUNT", Value(113100.0));
      a.setField("CASH", Value(113100.0));
    }
    w.commitAll();
    w.close("FILL");
    rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
  }

  std::string root_;
  RecordingPrompter quiet_;
  // One flag per weighing kind, indexed by kind - 1.
  bool filled_[5] = {};
  bool orders_ = false;
};

// The function-local static is built on its first call and destroyed at exit, and that destruction
// runs the cleanup of the temporary root.
inline Installation& installation() {
  static Installation i;
  return i;
}

}  // namespace wb::bench
