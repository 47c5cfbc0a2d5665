// wbsys-admin sample-data: a demo installation's activity up to today,
// made through the screens' own functions (the weighing save and its
// balance rules, the money documents and their lines, the running
// numbers), so that every balance agrees with the records: weighings of
// all five kinds spread over the days, one truck still waiting for its
// second weighing, one weighing deleted, payments and receipts settling
// some of the weighings left on account, loans both ways and production.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "admin_command.h"
#include "ledger/record_delete.h"
#include "money/loan_document.h"
#include "money/money_document.h"
#include "money/money_kinds.h"
#include "money/money_lines.h"
#include "money/money_tables.h"
#include "money/production.h"
#include "shell/core/installation.h"
#include "shell/core/number_helpers.h"
#include "shell/core/settings.h"
#include "shell/core/shell_functions.h"
#include "storage/catalog/catalog.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "weighing/core/payment.h"
#include "weighing/core/save.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step.h"
#include "weighing/core/weigh_calc.h"
#include "weighing/core/weighing_kinds.h"

namespace wbadmin {
namespace {

namespace fs = std::filesystem;
using wb::Value;

// Says what the screens would have shown; a message during the run means
// that a step was refused.
class CollectingPrompter : public wb::Prompter {
 public:
  std::vector<std::string> said;
  void info(const std::string& t, const std::string&) override { said.push_back(t); }
  void alert(const std::string& t, const std::string&) override { said.push_back(t); }
  void stop(const std::string& t, const std::string&) override { said.push_back(t); }
  bool yesNo(const std::string&, const std::string&) override { return true; }
  bool noYes(const std::string&, const std::string&) override { return true; }
  void beep() override {}
};

class FailingHandler : public wb::ErrorHandler {
 public:
  wb::ErrorAnswer handle(const wb::ErrorInfo&) override { return wb::ErrorAnswer::Quit; }
  [[noreturn]] void quit(const wb::ErrorInfo& e) override {
    fail("sample-data: " + wb::toUtf8(wb::errorMessageLine(e)));
  }
};

// The clock the weighings are stamped with: day `day`, `minute` minutes
// after 07:00 local time.
void setClock(wb::Date day, int minute) {
  const wb::Ymd d = wb::splitDate(day);
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = 7 + minute / 60;
  tm.tm_min = minute % 60;
  tm.tm_isdst = -1;
  const auto at = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  wb::setEvalClock([at] { return at; });
}

wb::Date systemToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return wb::makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void type(int kind, const char* buffer, const Value& v) {
  wb::vars().set(buffer, v);
  wb::TRPROCSAY(kind, wb::kPosHeader);
}

struct Settleable {
  std::string ticket, party, time;
  wb::Date day = wb::kEmptyDate;
  double owed = 0;
};

std::string field(const char* alias, const char* name) {
  return wb::trimRight(wb::areas().find(alias)->field(name).text());
}

class Sample {
 public:
  explicit Sample(CollectingPrompter& said) : said_(said) {}

  // One truck of `kind`: weighed in, and out unless it stays waiting; a
  // purchase or a sale puts a third of its amount on the party's account.
  void weigh(int kind, int i, bool waiting, bool remove) {
    if (!wb::openWeighingScreen(kind, 6)) refused("the weighing tables of kind " + std::to_string(kind));
    const std::string plate = "SD-" + std::to_string(1000 + i);
    const wb::WeighingKind& k = wb::weighingKind(kind);
    if (wb::startStep(kind, true, [&] { return std::optional<std::string>(plate); }) != wb::kStepFirst)
      refused("the first weighing of " + plate);
    static const char* kSellers[] = {"F001", "F002", "F003", "F004"};
    static const char* kCustomers[] = {"C001", "C002", "C003"};
    static const char* kProducts[] = {"P001", "P002", "P003"};
    const bool sellers = kind <= 2;
    type(kind, k.partyBuffer, Value(sellers ? kSellers[i % 4] : kCustomers[i % 3]));
    if (k.goods) {
      type(kind, "CPRODUCT", Value(kProducts[i % 3]));
      type(kind, "CWHOUSE", Value(i % 2 ? "W01" : "W02"));
      type(kind, "CUNIT", Value("KG"));
    }
    const double loaded = 9000.0 + (i * 137) % 7000, empty = 3000.0 + (i * 71) % 2500;
    const bool in = kind == 1 || kind == 4 || kind == 5;  // trucks that arrive loaded
    if (!wb::takeWeight(kind, 1, in ? loaded : empty) || !wb::saveStep(kind).saved)
      refused("the first weighing of " + plate);
    if (!waiting) {
      if (wb::startStep(kind, true, [&] { return std::optional<std::string>(plate); }) != wb::kStepSecond)
        refused("the second weighing of " + plate);
      if (!wb::takeWeight(kind, 2, in ? empty : loaded)) refused("the second weight of " + plate);
      const bool account = (kind == 1 || kind == 3) && i % 2 == 0;
      if (account) {
        wb::vars().set("CDRCR", Value(wb::XROUND(wb::vars().number("CAMOUNT") / 3, 2)));
        wb::PAYMENT(1, 2);
      }
      if (!wb::saveStep(kind).saved) refused("the second weighing of " + plate);
      const double drcr = wb::areas().find("wdata")->field("DRCR").number();
      if (account && drcr > 0 && !remove)
        (kind == 1 ? purchases_ : sales_)
            .push_back({field("wdata", "TICKET"), field("wdata", "COMPANY"), field("wdata", "TMIN"),
                        wb::areas().find("wdata")->field("DAYIN").dateValue(), drcr});
      if (remove) wb::PDELETE(wb::weighingKind(kind).code);
    }
    wb::closeWeighingScreen(kind);
    wb::areas().closeAll();
  }

  // A loan given to a seller (kind 3) or taken from a customer (kind 4),
  // in cash.
  void lend(int kind, const std::string& party, double amount) {
    if (!wb::openLoanScreen(kind, 6)) refused("the loan tables of kind " + std::to_string(kind));
    wb::showLoan(kind);
    if (!wb::editLoan(kind, true)) refused("a new loan");
    wb::vars().set(wb::loanKind(kind).partyVar, Value(party));
    wb::vars().set("CAMOUNT", Value(amount));
    wb::vars().set("CCASH", Value(amount));
    wb::vars().set("CCHEQUE", Value(0.0));
    if (!wb::saveLoan(kind)) refused("the loan of " + party);
    wb::closeLoanScreen(kind);
    ++documents_;
  }

  // A production document of two lines: kilograms into one warehouse,
  // tons into the other.
  void produce(int n) {
    if (!wb::openProductionScreen(6)) refused("the production tables");
    wb::SKDISP1();
    if (!wb::SKEDIT1(true)) refused("a new production document");
    wb::vars().set("CREMARK1", Value("RUN " + std::to_string(n)));
    if (!wb::SKSAVE1()) refused("production document " + std::to_string(n));
    if (!wb::addProductLine({"P001", "W01", "KG", 500.0 + 25 * n}) ||
        !wb::addProductLine({"P002", "W02", "TON", 1.25 + 0.5 * n}))
      refused("the lines of production document " + std::to_string(n));
    wb::closeProductionScreen();
    ++documents_;
  }

  // A payment (kind 1) or receipt (kind 2) settling `w` in full, in cash,
  // less `deduction` taken off the party's loan.
  void settle(int kind, const Settleable& w, double deduction = 0) {
    const wb::MoneyKind& m = wb::moneyKind(kind);
    if (!wb::openMoneyScreen(kind, 6)) refused("the money tables of kind " + std::to_string(kind));
    wb::MNDISP(kind);
    if (!wb::MNEDIT(kind, true)) refused("a new money document");
    wb::vars().set(m.partyVar, Value(w.party));
    if (!wb::MNSAVE(kind)) refused("a new money document of " + w.party);
    wb::LineValues line;
    line.type = m.firstType;
    line.ticket = w.ticket;
    line.date = w.day;
    line.time = w.time;
    line.amount = w.owed;
    if (!wb::addLine(kind, line)) refused("the line of weighing " + w.ticket);
    wb::MNDISP(kind);
    if (!wb::MNEDIT(kind, false)) refused("the settlement of " + w.ticket);
    wb::vars().set("CCASH", Value(w.owed - deduction));
    wb::vars().set("CDRCR", Value(deduction));
    wb::vars().set("CCHEQUE", Value(0.0));
    if (!wb::MNSAVE(kind)) refused("the settlement of " + w.ticket);
    wb::areas().closeAll();
    ++documents_;
  }

  std::vector<Settleable> purchases_, sales_;
  int documents_ = 0;

 private:
  [[noreturn]] void refused(const std::string& what) {
    std::string why;
    for (const std::string& s : said_.said) why += "\n  " + wb::toUtf8(s);
    fail("sample-data: " + what + " was refused" + why);
  }
  CollectingPrompter& said_;
};

int number(Args& args, const char* opt, int fallback) {
  const std::string v = takeOption(args, opt);
  if (v.empty()) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (!end || *end || n < 1 || n > 1000000) fail(std::string(opt) + " takes a number from 1 to 1000000");
  return static_cast<int>(n);
}

int run(const Args& argsIn) {
  Args args = argsIn;
  const int days = number(args, "--days", 30);
  const int weighings = number(args, "--weighings", 60);
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) fail("sample-data: unknown option " + a);
  if (args.size() != 1) fail("sample-data takes one folder: sample-data DIR");
  if (weighings < 7) fail("--weighings: at least 7 (each kind, one waiting, one deleted)");
  std::error_code ec;
  const fs::path dir = fs::absolute(args[0], ec).lexically_normal();
  const fs::path settings = dir / "TRUCK.INI";
  if (!fs::is_regular_file(settings, ec))
    fail(settings.string() + " not found: make the installation with init --demo");

  wb::initShellStorage();
  wb::registerShellFunctions();
  if (!wb::LoadSettings(settings.string())) fail("cannot read " + settings.string());
  wb::vars().set("CUSER", std::string("SAMPLE"));
  CollectingPrompter said;
  wb::setPrompter(&said);
  FailingHandler handler;
  wb::setErrorHandler(&handler);

  const wb::Date today = systemToday();
  Sample s(said);
  const int waiting = weighings - 1;            // the last truck is still on the yard
  const int removed = (weighings - 6) / 5 * 5;  // a purchase weighed and then deleted
  for (int i = 0; i < weighings; ++i) {
    const wb::Date day = today - (days - 1) + static_cast<wb::Date>(static_cast<long>(i) * days / weighings);
    setClock(day, (i * 13) % 600);
    s.weigh(1 + i % 5, i, i == waiting, i == removed);
  }
  // Loans both ways early on, and production every third of the days.
  const wb::Date first = today - (days - 1);
  setClock(first, 30);
  s.lend(3, "F001", 5000);
  s.lend(3, "F002", 3000);
  s.lend(4, "C001", 8000);
  for (int n = 0; n < 3; ++n) {
    setClock(std::min(today, first + static_cast<wb::Date>(n * days / 3)), 500);
    s.produce(n + 1);
  }
  // Half of what was left on account is settled, on the day after; the
  // first payment to a seller who borrowed takes part of it off the loan.
  int settled = 0;
  bool deducted = false;
  for (int kind : {1, 2}) {
    const auto& open = kind == 1 ? s.purchases_ : s.sales_;
    for (std::size_t j = 0; j < open.size(); j += 2) {
      setClock(std::min(today, open[j].day + 1), 600 + static_cast<int>(j));
      const bool loan = kind == 1 && !deducted && (open[j].party == "F001" || open[j].party == "F002");
      s.settle(kind, open[j], loan ? wb::XROUND(std::min(500.0, open[j].owed / 2), 2) : 0);
      deducted = deducted || loan;
      ++settled;
    }
  }
  wb::setEvalClock({});
  std::printf("Sample data added to %s\n", dir.string().c_str());
  std::printf("  weighings       %d over %d days up to today (one waiting, one deleted)\n", weighings, days);
  std::printf("  money documents %d settling weighings left on account (one less a loan deduction)\n", settled);
  std::printf("  loans           2 given to sellers, 1 taken from a customer\n");
  std::printf("  production      3 documents of 2 lines\n");
  return 0;
}

AdminCommand reg("sample-data", "sample-data DIR [--days N] [--weighings N]",
                 "Adds a station's activity up to today to the demo installation DIR (made\n"
                 "with init --demo), through the screens' own functions so that balances,\n"
                 "running numbers and records agree:\n"
                 "  weighings of all five kinds spread over the last N days (default 30),\n"
                 "  --weighings of them in all (default 60): purchases and sales partly on\n"
                 "  account, one truck still waiting for its second weighing, one purchase\n"
                 "  deleted; payments and receipts settling every other weighing on account,\n"
                 "  one of them less a loan deduction; loans given to two sellers and taken\n"
                 "  from a customer on the first day; three production documents.",
                 run);

}  // namespace
}  // namespace wbadmin
