/*
 * Builds one temporary installation in its constructor, with every non-optional catalog table
 * created empty, and fills tables only when a benchmark asks: payments(), production() and loans()
 * each run once per process behind their own flag. Every table goes through fill(), which opens it
 * exclusively in area 0 as FILL, appends count rows numbered from 1, lets a lambda set their
 * fields, commits, closes and rebuilds its indexes. The static helpers derive ticket numbers,
 * keys, parties and dates from a row's number, and that shared derivation is how a line finds its
 * document. The destructor closes all areas and deletes the folder tree.
 */
#pragma once
// An installation in a temporary folder for the money screens: 200,000
// payments with 400,000 lines (two each), 200,000 purchases of which the
// 2,000 of seller "F0001" are open on account (the first payment is
// his), 200,000 loan documents, and 200,000 production documents with
// 1,000,000 product lines (five each).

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
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb::bench {

constexpr std::uint32_t kDocuments = 200000;
constexpr std::uint32_t kOpenItems = 2000;
inline constexpr const char* kOpenParty = "F0001";
constexpr std::uint32_t kProductLines = 5;  // a production document's

class MoneyInstallation {
 public:
  MoneyInstallation() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wbmoneybench.XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    for (const char* sub : {"tables", "data", "backup", "work"}) std::filesystem::create_directories(root_ + "/" + sub);
    initShellStorage();
    setPrompter(&quiet_);
    LoadSettings(root_ + "/TRUCK.INI");
    vars().set("CDRV1", root_ + "/tables/");
    vars().set("CDRV2", root_ + "/data/");
    vars().set("CDRV4", root_ + "/work/");
    vars().set("CUSER", std::string("BENCH"));
    for (const TableDef& t : catalogTables())
      if (!t.optional) createCatalogTable(t, resolveFolder(vars().text(t.folderVar)));
  }
  ~MoneyInstallation() {
    areas().closeAll();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Payments, their lines and the purchases they settle, once.
  void payments() {
    if (payments_) return;
    fill("WDATA1", [](WorkArea& a, std::uint32_t i) {
      // The first kOpenItems purchases go to kOpenParty with nothing cleared and a blank account;
      // every later one is cleared in full.
      const bool open = i <= kOpenItems;
      a.setField("TICKET", Value(number(i)));
      a.setField("STAT", Value("2"));
      a.setField("COMPANY", Value(open ? std::string(kOpenParty) : party(i)));
      a.setField("DAYIN", Value::date(day(i)));
      a.setField("TMIN", Value(std::string("08:00")));
      a.setField("AMOUNT", Value(6000.0));
      a.setField("DRCR", Value(6000.0));
      a.setField("CLEAR", Value(open ? 0.0 : 6000.0));
      a.setField("ACCOUNT", Value(open ? " " : "1"));
    });
    // 2 × 3000 equals the sum of the document's two lines.
    fill("MONEY1", [](WorkArea& a, std::uint32_t i) { document(a, i, 2 * 3000.0); });
    fill(
        "DETAIL1",
        [](WorkArea& a, std::uint32_t i) {
          const std::uint32_t doc = (i + 1) / 2;
          a.setField("INDENT", Value(key('D', doc)));
          a.setField("RECORD", Value(key('L', i)));
          a.setField("DOC_NO", Value(number(doc)));
          a.setField("DOC_DATE", Value::date(day(doc)));
          a.setField("COMPANY", Value(party(doc)));
          a.setField("TYPE", Value("OTH"));
          a.setField("TICKET", Value(number(i)));
          a.setField("AMOUNT", Value(3000.0));
        },
        2 * kDocuments);
    payments_ = true;
  }

  // Production documents and their lines, once.
  void production() {
    if (production_) return;
    fill("STOCK1", [](WorkArea& a, std::uint32_t i) {
      a.setField("TICKET", Value(number(i)));
      a.setField("DATE", Value::date(day(i)));
      a.setField("REMARK1", Value("BENCH " + std::to_string(i)));
      a.setField("INDENT", Value(key('S', i)));
    });
    fill(
        "DETAIL3",
        [](WorkArea& a, std::uint32_t i) {
          const std::uint32_t doc = (i + kProductLines - 1) / kProductLines;
          a.setField("INDENT", Value(key('S', doc)));
          a.setField("RECORD", Value(key('P', i)));
          a.setField("DOC_NO", Value(number(doc)));
          a.setField("DOC_DATE", Value::date(day(doc)));
          a.setField("CODE", Value("P" + std::to_string(100 + i % 50)));
          a.setField("WHOUSE", Value("W0" + std::to_string(1 + i % 3)));
          a.setField("UNIT", Value("KG"));
          // Odd lines hold 125.5 and even lines hold -40.
          a.setField("QTY", Value(i % 2 ? 125.5 : -40.0));
        },
        kProductLines * kDocuments);
    production_ = true;
  }

  // Loan documents, once.
  void loans() {
    if (loans_) return;
    fill("MONEY3", [](WorkArea& a, std::uint32_t i) { document(a, i, 5000.0, false); });
    loans_ = true;
  }

 private:
  static std::string number(std::uint32_t i) {
    char buf[16];
    // Wraps at a million to stay six digits; the largest number passed here is 400,000, so none
    // wraps.
    std::snprintf(buf, sizeof buf, "%06u", i % 1000000);
    return buf;
  }
  static std::string key(char tag, std::uint32_t i) {
    char buf[24];
    // The tag, then fourteen zero-padded digits: key('D', 7) gives "D00000000000007".
    std::snprintf(buf, sizeof buf, "%c%014u", tag, i);
    return buf;
  }
  // Gives 700 parties, F1000 to F1699, none of them equal to kOpenParty.
  static std::string party(std::uint32_t i) { return "F" + std::to_string(1000 + i % 700); }
  // 300 rows share a day: rows 1 to 299 fall on the first date and row 300 on the next.
  static Date day(std::uint32_t i) { return makeDate(2022, 1, 1) + static_cast<Date>(i / 300); }
  static void document(WorkArea& a, std::uint32_t i, double amount, bool lines = true) {
    a.setField("TICKET", Value(number(i)));
    a.setField("DATE", Value::date(day(i)));
    // Document 1 belongs to kOpenParty.
    a.setField("COMPANY", Value(i == 1 ? std::string(kOpenParty) : party(i)));
    a.setField("REMARK1", Value("BENCH " + std::to_string(i)));
    a.setField("AMOUNT", Value(amount));
    a.setField("CASH", Value(amount));
    // Loans pass lines = false and get no INDENT.
    if (lines) a.setField("INDENT", Value(key('D', i)));
  }
  template <class F>
  void fill(const char* file, F&& row, std::uint32_t count = kDocuments) {
    const TableDef& t = *findTable(file);
    WorkAreas& w = areas();
    w.select(0);
    w.open(catalogTablePath(t), "FILL", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    for (std::uint32_t i = 1; i <= count; ++i) {
      a.appendBlank();
      row(a, i);
    }
    w.commitAll();
    w.close("FILL");
    rebuildCatalogIndexes(t, resolveFolder(vars().text(t.folderVar)), 10);
  }

  std::string root_;
  RecordingPrompter quiet_;
  // Each flag is set only after its tables are filled.
  bool payments_ = false, loans_ = false, production_ = false;
};

inline MoneyInstallation& installation() {
  static MoneyInstallation i;
  return i;
}

}  // namespace wb::bench
