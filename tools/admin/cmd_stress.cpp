// wbsys-admin stress: several workstations (processes) weigh trucks in and
// out, edit, delete and undelete on one new installation at once through
// the weighing screen's own functions, while stations are killed at random
// and restarted; at the end the tables must be whole: every index sound,
// every ticket once, every committed save there, and every balance the sum
// of the live finished weighings.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "admin_command.h"
#include "admin_files.h"
#include "ledger/money_compare.h"
#include "ledger/record_delete.h"
#include "ledger/transaction.h"
#include "shell/core/installation.h"
#include "shell/core/number_helpers.h"
#include "shell/core/shell_functions.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/journal.h"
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
using Clock = std::chrono::steady_clock;

constexpr int kKind = 1;  // purchases: stock and the sellers' accounts move
// Plates run ST-0 to ST-11 and are shared by all stations, so a truck weighed in at one station is
// often weighed out at another.
constexpr int kPlates = 12;
// The count resets on every save; past the limit the station reports 'X' and exits with status 4.
constexpr int kIdleLimit = 2000;  // attempts in a row without a save: the station is stuck

// ---- a station ------------------------------------------------------------

// The operator of a station: confirms deletes and undeletes, prints no
// ticket, reads every message.
class StationOperator : public wb::Prompter {
 public:
  void info(const std::string&, const std::string&) override {}
  void alert(const std::string&, const std::string&) override {}
  void stop(const std::string&, const std::string&) override {}
  bool yesNo(const std::string& text, const std::string&) override { return answer(text); }
  bool noYes(const std::string& text, const std::string&) override { return answer(text); }
  void beep() override {}

 private:
  // Only the print-ticket question gets no; every other yes/no question, such as the delete and
  // undelete confirmations, is answered yes.
  static bool answer(const std::string& text) { return text != wb::th(wb::kAskPrintTicket); }
};

// Set in run before any station is forked, so each child writes to the same pipe through the copy
// it inherits.
int gReport = -1;  // write end of the pipe to the parent

// One line to the parent, written whole (shorter than PIPE_BUF).
void report(int station, char what, const std::string& detail = {}) {
  // For example station index 2 saving ticket 17 in a first weighing sends "2 F 17\n"; the index
  // is 0-based and the parent adds 1 when it prints.
  std::string line = std::to_string(station) + " " + what + " " + detail + "\n";
  (void)!::write(gReport, line.data(), line.size());
}

// Errors end the station: the parent reports them.
class StationErrors : public wb::ErrorHandler {
 public:
  explicit StationErrors(int station) : station_(station) {}
  // Every error gets Quit; quit() then reports and leaves through _exit, which runs no destructors
  // or atexit handlers, and the parent sees status 3.
  wb::ErrorAnswer handle(const wb::ErrorInfo&) override { return wb::ErrorAnswer::Quit; }
  [[noreturn]] void quit(const wb::ErrorInfo& e) override {
    report(station_, 'X', wb::toUtf8(wb::errorMessageLine(e)));
    ::_exit(3);
  }

 private:
  int station_;
};

void typeField(const char* buffer, const Value& v, int position) {
  wb::vars().set(buffer, v);
  wb::TRPROCSAY(kKind, position);
}

// The ticket of the current wdata record, trimmed, sent to the parent as the report's detail.
std::string currentTicket() { return wb::trim(wb::areas().find("wdata")->field("TICKET").text()); }

void cancelOpenStep() {
  // Puts the screen back to browse after a failed attempt, so the next attempt starts from the
  // same state.
  if (wb::currentStep() != wb::kStepBrowse) wb::PCANCEL();
}

// The weigh button with a truck of the shared pool: a first weighing, or
// the second of a truck weighed in (maybe at another station). True when
// saved.
bool weigh(int station, std::mt19937& rng) {
  const std::string plate = "ST-" + std::to_string(rng() % kPlates);
  // The plate is handed to startStep through the callback; the step it returns decides between a
  // first and a second weighing, and any other step is cancelled and counts as no save.
  const int step = wb::startStep(kKind, true, [&] { return std::optional<std::string>(plate); });
  if (step == wb::kStepFirst) {
    const wb::WeighingKind& k = wb::weighingKind(kKind);
    // Party, product and warehouse are each one of two codes at random, so balances spread over
    // several keys of STOCK and APACC.
    typeField(k.partyBuffer, Value(rng() % 2 ? "F001" : "F002"), wb::kPosHeader);
    typeField("CPRODUCT", Value(rng() % 2 ? "P001" : "P002"), wb::kPosHeader);
    typeField("CWHOUSE", Value(rng() % 2 ? "W01" : "W02"), wb::kPosHeader);
    typeField("CUNIT", Value("KG"), wb::kPosHeader);
    // First weight 8000 to 13999 kg (rng() % 6000 is 0 to 5999); the comma expression cancels the
    // step and then returns false.
    if (!wb::takeWeight(kKind, 1, 8000.0 + static_cast<double>(rng() % 6000))) return cancelOpenStep(), false;
    if (!wb::saveStep(kKind).saved) return cancelOpenStep(), false;
    report(station, 'F', currentTicket());
    return true;
  }
  if (step == wb::kStepSecond) {
    // Second weight 3000 to 6999 kg, always below any first weight.
    if (!wb::takeWeight(kKind, 2, 3000.0 + static_cast<double>(rng() % 4000))) return cancelOpenStep(), false;
    // CDRCR is CAMOUNT divided by 1, 2 or 3, rounded to two places; for example 900 divided by 3
    // gives 300.00.
    wb::vars().set("CDRCR", Value(wb::XROUND(wb::vars().number("CAMOUNT") / (1 + rng() % 3), 2)));
    wb::PAYMENT(1, 2);
    if (!wb::saveStep(kKind).saved) return cancelOpenStep(), false;
    report(station, 'S', currentTicket());
    return true;
  }
  cancelOpenStep();
  return false;
}

// Goes to a record picked at random; false when the table is empty.
bool goToSomeRecord(std::mt19937& rng) {
  wb::WorkArea* w = wb::areas().find("wdata");
  const std::uint32_t count = w->recordCount();
  if (count == 0) return false;
  // Record numbers are 1-based, so the pick runs from 1 to count.
  w->goTo(1 + static_cast<std::uint32_t>(rng() % count));
  return true;
}

// The edit button on a record: another warehouse.
bool edit(int station, std::mt19937& rng) {
  if (!goToSomeRecord(rng)) return false;
  // No plate callback is given; anything but the edit step is cancelled.
  if (wb::startStep(kKind, false, {}) != wb::kStepEdit) return cancelOpenStep(), false;
  typeField("CWHOUSE", Value(rng() % 2 ? "W01" : "W02"), wb::kPosHeader);
  if (!wb::saveStep(kKind).saved) return cancelOpenStep(), false;
  report(station, 'E', currentTicket());
  return true;
}

// The delete button on a record: marks it, or takes the mark off.
bool deleteOrUndelete(int station, std::mt19937& rng) {
  if (!goToSomeRecord(rng)) return false;
  wb::WorkArea* w = wb::areas().find("wdata");
  const std::uint32_t recno = w->recno();
  // The mark is read before and after PDELETE; re-reading the same record number after it and
  // finding the mark unchanged means nothing happened, and that attempt counts as no save.
  const bool before = w->deleted();
  wb::PDELETE("TRK01");
  w->goTo(recno);
  if (w->deleted() == before) return false;
  report(station, 'D', currentTicket());
  return true;
}

// Runs in the forked child and never returns: every path ends in _exit.
[[noreturn]] void runStation(int station, int saves, unsigned seed) {
  StationOperator op;
  StationErrors errors(station);
  // Installed before the screen opens, so errors during opening already go to the station's
  // handlers.
  wb::setPrompter(&op);
  wb::setErrorHandler(&errors);
  int status = 0;
  try {
    // Exit status 10 when the screen cannot be opened; the parent counts any non-zero status as a
    // station error.
    if (!wb::openWeighingScreen(kKind, 6)) ::_exit(10);
    std::mt19937 rng(seed);
    int idle = 0;
    // `saves` is what this station still has to make, so a restarted station only finishes its
    // share; `done` grows on saves only.
    for (int done = 0; done < saves;) {
      // 0 to 59 weigh (60%), 60 to 79 edit (20%), 80 to 99 delete or undelete (20%).
      const unsigned pick = rng() % 100;
      const bool saved = pick < 60   ? weigh(station, rng)
                         : pick < 80 ? edit(station, rng)
                                     : deleteOrUndelete(station, rng);
      if (saved) {
        ++done;
        idle = 0;
      } else if (++idle > kIdleLimit) {
        report(station, 'X', "no save in " + std::to_string(kIdleLimit) + " attempts");
        status = 4;
        break;
      }
    }
    // Screen and journal are closed only on a normal end; a killed station never reaches this, and
    // that is the case the kill test exercises.
    wb::closeWeighingScreen(kKind);
    wb::closeTransactionJournal();
  } catch (const wb::RuntimeError& e) {
    report(station, 'X', wb::toUtf8(wb::errorMessageLine(e.info())));
    status = 3;
  } catch (const std::exception& e) {
    report(station, 'X', e.what());
    status = 3;
  }
  ::_exit(status);
}

// ---- the installation -----------------------------------------------------

// A new installation with the demo data, made by this program's init; the
// administrator's password is random and not kept (nobody logs in).
void makeInstallation(const fs::path& dir) {
  std::random_device rd;
  std::string password;
  // Six upper-case letters, sent to init on its standard input and then dropped.
  for (int i = 0; i < 6; ++i) password += static_cast<char>('A' + rd() % 26);
  int in[2];
  if (::pipe(in) != 0) fail("cannot start init");
  const pid_t pid = ::fork();
  if (pid < 0) fail("cannot start init");
  // In the child the pipe's read end becomes standard input and standard output goes to /dev/null;
  // /proc/self/exe runs this same program again with the init command.
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    const std::string d = dir.string();
    ::execl("/proc/self/exe", "wbsys-admin", "init", d.c_str(), "--admin", "STRESS", "--password-stdin", "--demo",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  const std::string line = password + "\n";
  (void)!::write(in[1], line.data(), line.size());
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal or any non-zero status makes the installation fail.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("init " + dir.string() + " --demo failed");
}

// ---- the stations ---------------------------------------------------------

struct Station {
  // 0 means not running; the main loop skips such stations and the kill picks only among non-zero
  // ones.
  pid_t pid = 0;
  int done = 0;  // saves reported
};

struct Figures {
  int saves = 0, kills = 0, recoveries = 0, mismatches = 0, errors = 0;
  // Filled from 'F' and 'S' reports; as sets, a ticket reported twice is checked once.
  std::set<std::string> weighedIn, finished;  // tickets of committed first and second weighings
};

void mismatch(Figures& f, const std::string& what) {
  // Every mismatch is counted, but only the first 20 are printed.
  if (++f.mismatches <= 20) std::fprintf(stderr, "wbsys-admin: stress: %s\n", what.c_str());
}

// Reads the reports in the pipe; `partial` keeps a line cut by the read.
void readReports(int fd, std::string& partial, std::vector<Station>& stations, Figures& f) {
  char buf[4096];
  for (;;) {
    // The descriptor is non-blocking, so this drains the pipe and stops when read returns 0 or -1
    // with nothing left.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    partial.append(buf, static_cast<std::size_t>(n));
  }
  std::size_t start = 0;
  // Each complete line is parsed, for example "3 S 42" gives id 3, kind 'S', detail "42"; `start`
  // moves past each newline, and a tail without one stays in `partial` for the next call.
  for (std::size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::istringstream line(partial.substr(start, nl - start));
    int id = -1;
    char what = 0;
    line >> id >> what;
    std::string detail;
    std::getline(line >> std::ws, detail);
    // A line whose id did not parse stays at -1, and ids outside the stations are ignored.
    if (id < 0 || id >= static_cast<int>(stations.size())) continue;
    // 'X' lines are errors and never count as saves.
    if (what == 'X') {
      ++f.errors;
      std::fprintf(stderr, "wbsys-admin: stress: station %d: %s\n", id + 1, detail.c_str());
      continue;
    }
    // Every other letter ('F', 'S', 'E', 'D') counts as a save of that station, and `done` decides
    // how many saves a restart still makes.
    ++stations[static_cast<std::size_t>(id)].done;
    ++f.saves;
    if (what == 'F') f.weighedIn.insert(detail);
    if (what == 'S') f.finished.insert(detail);
  }
  partial.erase(0, start);
}

// Whether the journal of the dead process `pid` holds an unfinished save.
bool hotJournalOf(pid_t pid, const std::string& folder) {
  // For example pid 4711 matches any non-empty file with "-4711-" in its name and ending in
  // ".WBJ".
  const std::string mark = "-" + std::to_string(pid) + "-";
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.find(mark) != std::string::npos && name.size() > 4 && name.substr(name.size() - 4) == ".WBJ" &&
        e.is_regular_file(ec) && e.file_size(ec) > 0)
      return true;
  }
  return false;
}

// ---- the checks -----------------------------------------------------------

using Row = std::map<std::string, Value>;

// Opens the catalog table read-only under the alias PEEK in area 0 and copies each record the area
// visits into a map by field name, adding the pseudo-field *DELETED.
std::vector<Row> records(const char* file) {
  const wb::TableDef* t = wb::findTable(file);
  std::vector<Row> out;
  wb::WorkAreas& w = wb::areas();
  w.select(0);
  if (!w.open(wb::catalogTablePath(*t), "PEEK", wb::OpenMode::ReadOnly)) fail(std::string("cannot open ") + file);
  wb::WorkArea& a = w.cur();
  for (a.goTop(); !a.eof(); a.skip(1)) {
    Row r;
    for (const wb::DbfField& fd : a.fields()) r[fd.name] = a.field(fd.name);
    r["*DELETED"] = Value(a.deleted());
    out.push_back(std::move(r));
  }
  w.close("PEEK");
  return out;
}

// at() throws when the row has no such field.
std::string field(const Row& r, const char* name) { return wb::trim(r.at(name).text()); }

// Balances of `file` (key: its code fields) against what the weighings want.
void compareBalances(Figures& f, const char* file, bool withWhouse, std::map<std::string, double> want) {
  for (const Row& r : records(file)) {
    const std::string key = field(r, "CODE") + (withWhouse ? "/" + field(r, "WHOUSE") : "");
    const double have = r.at("BALANCE").number();
    if (!wb::moneyEqual(have, want[key]))
      mismatch(f, std::string(file) + " " + key + ": balance " + std::to_string(have) + ", the weighings make " +
                      std::to_string(want[key]));
    want.erase(key);
  }
  for (const auto& [key, v] : want)
    if (!wb::moneyZero(v)) mismatch(f, std::string(file) + " " + key + ": no row for " + std::to_string(v));
}

void checkTables(Figures& f, const std::string& dataFolder) {
  // Recovery runs first, so the journal scan after it flags only saves that recovery left
  // unfinished.
  wb::recoverJournals(dataFolder);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec))
    if (e.path().extension() == ".WBJ" && e.file_size(ec) > 0)
      mismatch(f, e.path().string() + ": an unfinished save left after recovery");

  // Each catalog table is verified in the folder its folder variable names; Absent is accepted as
  // well as Ok.
  for (const wb::TableDef& t : wb::catalogTables())
    for (const wb::FileCheck& c : wb::verifyCatalogTable(t, wb::resolveFolder(wb::vars().text(t.folderVar))))
      if (c.verdict != wb::Verdict::Ok && c.verdict != wb::Verdict::Absent)
        mismatch(f, shown(c.path) + ": " + wb::verdictName(c.verdict) +
                        (c.problems.empty() ? std::string() : ": " + c.problems.front()));

  std::map<std::string, double> stock, accounts;
  std::map<std::string, std::string> stateOf;
  // Only rows with STAT "2" that are not deleted count; stock adds QTY per product and warehouse,
  // accounts add DRCR minus CLEAR per company.
  for (const Row& r : records("WDATA1")) {
    const std::string ticket = field(r, "TICKET");
    const bool deleted = r.at("*DELETED").logical();
    // Blank-ticket rows are also left out of the duplicate test.
    if (ticket.empty()) continue;  // what a recovery leaves of an undone append
    // Tested before the state is overwritten, so a ticket found three times gives two mismatches.
    if (stateOf.count(ticket)) mismatch(f, "ticket " + ticket + " twice");
    stateOf[ticket] = field(r, "STAT");
    if (deleted || field(r, "STAT") != "2") continue;
    stock[field(r, "PRODUCT") + "/" + field(r, "WHOUSE")] += r.at("QTY").number();
    accounts[field(r, "COMPANY")] += r.at("DRCR").number() - r.at("CLEAR").number();
  }
  // A ticket weighed in may since have been finished or deleted; only its presence is checked.
  for (const std::string& t : f.weighedIn)
    if (!stateOf.count(t)) mismatch(f, "ticket " + t + ": weighed in and saved, but not in the table");
  for (const std::string& t : f.finished)
    if (stateOf.count(t) && stateOf[t] != "2")
      mismatch(f, "ticket " + t + ": weighed out and saved, but not finished");
    else if (!stateOf.count(t))
      mismatch(f, "ticket " + t + ": weighed out and saved, but not in the table");
  compareBalances(f, "STOCK", true, stock);
  compareBalances(f, "APACC", false, accounts);
}

// ---- the command ----------------------------------------------------------

int number(Args& args, const char* opt, int fallback, int least) {
  const std::string v = takeOption(args, opt);
  if (v.empty()) return fallback;
  char* end = nullptr;
  // For example "--saves 50" gives 50; text such as "5x", or a value below `least` or above
  // 1000000, fails.
  const long n = std::strtol(v.c_str(), &end, 10);
  if (*end || n < least || n > 1000000) fail(std::string(opt) + ": a whole number from " + std::to_string(least));
  return static_cast<int>(n);
}

int run(const Args& argsIn) {
  Args args = argsIn;
  const int count = number(args, "--stations", 4, 1);
  const int saves = number(args, "--saves", 100, 1);
  const int killEvery = number(args, "--kill-every", 0, 0);
  const bool checkOnly = takeFlag(args, "--check-only");
  // Known options are already taken out, so any argument still starting with "--" is unknown.
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) fail("stress: unknown option " + a);
  if (args.size() != 1) fail("stress takes one folder: stress DIR --stations N --saves M [--kill-every S]");
  if (count > 64) fail("--stations: at most 64");

  std::error_code ec;
  // Made absolute and normalised once, so init and the settings path use the same folder.
  const fs::path dir = fs::absolute(args[0], ec).lexically_normal();
  if (!checkOnly) {
    // A missing folder is accepted; an existing one must be empty.
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
      fail(dir.string() + " is not empty; stress writes test weighings and needs an empty folder");
    makeInstallation(dir);
  }

  // Settings, storage and shell functions are set up in the parent before any fork, so every
  // station inherits them.
  if (!wb::readInstallationSettings((dir / "TRUCK.INI").string()))
    fail("cannot read the settings file " + shown((dir / "TRUCK.INI").string()));
  wb::initShellStorage();
  wb::registerShellFunctions();
  // The data folder, where the journals are looked for and the checks run.
  const std::string dataFolder = wb::resolveFolder(wb::vars().text("CDRV2"));
  if (checkOnly) {
    Figures f;
    checkTables(f, dataFolder);
    std::printf("stress: %d mismatches\n", f.mismatches);
    return f.mismatches ? 1 : 0;
  }

  int reports[2];
  if (::pipe(reports) != 0) fail("cannot make a pipe");
  ::fcntl(reports[0], F_SETFL, O_NONBLOCK);
  gReport = reports[1];

  std::random_device rd;
  std::mt19937 rng(rd());
  std::vector<Station> stations(static_cast<std::size_t>(count));
  const auto start = [&](int id) {
    // Each start or restart takes a fresh seed from the parent's generator.
    const unsigned seed = static_cast<unsigned>(rng());
    const int left = saves - stations[static_cast<std::size_t>(id)].done;
    // Flushes stdio before fork, so output buffered in the parent is not written a second time by
    // the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) fail("cannot start a station");
    if (pid == 0) {
      ::close(reports[0]);
      runStation(id, left, seed);
    }
    stations[static_cast<std::size_t>(id)].pid = pid;
  };

  Figures f;
  std::string partial;
  const auto began = Clock::now();
  for (int i = 0; i < count; ++i) start(i);
  // With killEvery 0 the kill test below never fires.
  auto nextKill = began + std::chrono::seconds(killEvery);
  for (;;) {
    pollfd p{reports[0], POLLIN, 0};
    ::poll(&p, 1, 50);
    readReports(reports[0], partial, stations, f);

    int running = 0;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      Station& s = stations[i];
      if (s.pid == 0) continue;
      int status = 0;
      // WNOHANG reaps stations that have ended without waiting; a signal is shown as 128 plus its
      // number, for example 137 for SIGKILL.
      if (::waitpid(s.pid, &status, WNOHANG) == s.pid) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          ++f.errors;
          std::fprintf(stderr, "wbsys-admin: stress: station %zu ended with status %d\n", i + 1,
                       WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        s.pid = 0;
        continue;
      }
      ++running;
    }
    // The loop ends once no station is running.
    if (running == 0) break;

    if (killEvery > 0 && Clock::now() >= nextKill) {
      nextKill += std::chrono::seconds(killEvery);
      std::vector<std::size_t> alive;
      for (std::size_t i = 0; i < stations.size(); ++i)
        if (stations[i].pid) alive.push_back(i);
      // At least one station is alive here, since running was non-zero, so the modulo never
      // divides by zero.
      Station& victim = stations[alive[rng() % alive.size()]];
      // The others wait, so that none recovers the victim's journal before
      // it is looked at.
      for (const Station& s : stations)
        if (s.pid && &s != &victim) ::kill(s.pid, SIGSTOP);
      ::kill(victim.pid, SIGKILL);
      ::waitpid(victim.pid, nullptr, 0);
      ++f.kills;
      // The victim's pid is still set here; it names the journal file before being cleared.
      if (hotJournalOf(victim.pid, dataFolder)) ++f.recoveries;
      victim.pid = 0;
      for (const Station& s : stations)
        if (s.pid) ::kill(s.pid, SIGCONT);
      // Reads the victim's last reports so `done` is current before the restart decides how many
      // saves are left.
      readReports(reports[0], partial, stations, f);
      const int id = static_cast<int>(&victim - stations.data());
      // A victim that already made all its saves is not started again.
      if (victim.done < saves) start(id);
    }
  }
  // Last drain after every station has ended.
  readReports(reports[0], partial, stations, f);
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();

  checkTables(f, dataFolder);
  std::printf(
      "stress: %d stations, %d saves in %.1f s, %.1f saves/s, %d kills, %d recoveries, %d station errors, %d "
      "mismatches\n",
      count, f.saves, seconds, seconds > 0 ? f.saves / seconds : 0.0, f.kills, f.recoveries, f.errors, f.mismatches);
  // Mismatches or station errors give 1; otherwise 0.
  return f.mismatches || f.errors ? 1 : 0;
}

AdminCommand reg("stress", "stress DIR [--stations N] [--saves M] [--kill-every S] | stress DIR --check-only",
                 "Makes a new installation with the demo data in DIR (which must be empty or\n"
                 "not exist) and runs N workstations (default 4) on it at once, each a process\n"
                 "that makes M saves (default 100) as an operator of the purchase screen does:\n"
                 "first and second weighings of a shared pool of trucks, edits, deletes and\n"
                 "undeletes, picked at random. With --kill-every S a random station is killed\n"
                 "(SIGKILL) every S seconds and started again for the saves it has left.\n"
                 "\n"
                 "At the end unfinished saves are recovered and it checks every table and index\n"
                 "file, that every ticket is there once, that every save a station reported\n"
                 "committed is in the tables, and that every stock and account balance equals\n"
                 "the sum of the live finished weighings. It prints one line: saves, saves per\n"
                 "second, kills, recoveries (kills that cut a save half way), station errors\n"
                 "and mismatches; each mismatch is described on standard error.\n"
                 "\n"
                 "--check-only runs only the checks of the end, on the installation in DIR\n"
                 "(tables, tickets and balances; it knows no reported saves), and changes\n"
                 "nothing but what a recovery of unfinished saves writes back.\n"
                 "\n"
                 "Exit status: 0 all sound, 1 a mismatch or a station error, 2 usage error.",
                 run);

}  // namespace
}  // namespace wbadmin
