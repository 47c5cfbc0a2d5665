// wbsys-admin weight-log: the weight log's check, one weighing's entries,
// and a copy of a date range as CSV.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "admin_command.h"
#include "admin_files.h"
#include "shell/core/installation.h"
#include "shell/core/paths.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "weighing/core/weighing_log_check.h"
#include "weightlog/weight_log.h"
#include "weightlog/weight_log_check.h"
#include "weightlog/weight_log_repair.h"

namespace wbadmin {
namespace {

// The log named by --log, or the one of the installation's transaction
// folder; `installation` tells which (only an installation has weighings
// to compare).
std::string logPath(Args& args, bool* installation = nullptr) {
  // Both options are taken before either is checked, so neither is left behind for the caller's
  // empty-arguments test.
  std::string log = takeOption(args, "--log");
  std::string settings = takeOption(args, "--settings");
  // Set before the conflict check: true exactly when no --log was given.
  if (installation) *installation = log.empty();
  if (!log.empty()) {
    if (!settings.empty()) fail("give --log or --settings, not both");
    return log;
  }
  if (settings.empty()) settings = "TRUCK.INI";
  if (!wb::readInstallationSettings(settings)) fail("cannot read the settings file " + wb::vars().text("VARFILE"));
  // joinPath gives no value when the CDRV2 setting yields no usable folder, which is a usage
  // failure below.
  auto path = wb::joinPath(wb::vars().text("CDRV2"), wb::kWeightLogName);
  if (!path) fail("the transaction folder setting gives no path for the weight log");
  return *path;
}

// Reads and checks the log, handing `each` the entries before a break and
// `past` those of the lines from the break on that read as entries; false
// when there is none. Exits 2 when it cannot be read.
bool load(const std::string& path, wb::LogCheck& check, const std::function<void(const wb::WeightEntry&)>& each = {},
          const std::function<void(const wb::WeightEntry&)>& past = {}) {
  // stat is used only to tell a missing log apart; any other stat failure falls through to
  // readWeightLog, which reports its own error.
  struct stat st {};
  // A missing log is not an error here: load returns false and each caller decides whether that is
  // fine (verify) or fatal (show, export).
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return false;
  std::string content;
  // The message is built from errno as it stands after readWeightLog returns.
  if (!wb::readWeightLog(path, content)) failOn(path, std::strerror(errno));
  // checkWeightLog calls `each` for the entries before the first break, and its result replaces
  // whatever `check` held.
  check = wb::checkWeightLog(content, each);
  // The lines from the break on are read again only when there is a break and a `past` callback
  // was given.
  if (check.firstBreak && past) wb::entriesFromLine(content, check.firstBreak->line, past);
  return true;
}

// Reports the break on standard error; the exit status of the check.
int reportBreak(const std::string& path, const wb::LogCheck& check) {
  // No break means status 0 and nothing printed.
  if (!check.firstBreak) return 0;
  std::fprintf(stderr, "wbsys-admin: %s: %s\n", shown(path).c_str(), check.firstBreak->text().c_str());
  return 1;
}

// Compares every weighing of the installation with the entries `check`
// handed over; prints each one that differs on standard error. False when any does.
bool weighingsMatch(wb::WeighingLogCheck& weighings) {
  // Entries have already been fed to `weighings`; mismatches reads the stored weighings and
  // returns those that differ, and a read error is a usage-level failure with status 2.
  std::vector<wb::WeighingMismatch> bad;
  try {
    bad = weighings.mismatches();
  } catch (const wb::RuntimeError& e) {
    fail(std::string("cannot read the weighings: ") + wb::toUtf8(e.what()));
  }
  std::uint64_t unchecked = 0;
  for (const wb::WeighingMismatch& m : bad) {
    // One line for them all: the break is what the inspector must see.
    if (m.kind == wb::WeighingMismatch::Kind::PastTheBreak) {
      ++unchecked;
      continue;
    }
    // The mismatch text is escaped before it reaches the terminal.
    std::fprintf(stderr, "wbsys-admin: weighing %s\n", wb::escapeField(m.text()).c_str());
  }
  if (unchecked)
    std::fprintf(stderr, "wbsys-admin: %s past the break of the chain, not checked\n",
                 counted(unchecked, "weight has its entry", "weights have their entries").c_str());
  // E.g. 5 mismatches with 2 past the break give "3 weights without a matching entry, 2 weights
  // not checked"; 2 with 2 give "2 weights not checked"; none keep the default text.
  std::string verdict = "every stored weight is its entry's";
  if (bad.size() > unchecked)
    verdict = counted(bad.size() - unchecked, "weight", "weights") + " without a matching entry";
  if (unchecked)
    verdict = (bad.size() > unchecked ? verdict + ", " : "") + counted(unchecked, "weight", "weights") + " not checked";
  std::printf("%s compared with the log: %s\n", counted(weighings.weighings(), "weighing", "weighings").c_str(),
              verdict.c_str());
  // Any mismatch, including one only past the break, makes the result false.
  return bad.empty();
}

// Only an installation, not a --log file, has weighings to compare, so storage is started and the
// comparison built only in that case.
int runVerify(Args& args) {
  bool installation = false;
  const std::string path = logPath(args, &installation);
  if (!args.empty()) fail("weight-log verify takes no more arguments");
  std::unique_ptr<wb::WeighingLogCheck> weighings;
  if (installation) {
    wb::initShellStorage();
    weighings = std::make_unique<wb::WeighingLogCheck>();
  }
  wb::LogCheck check;
  // Both callbacks forward to the comparison when there is one and do nothing with --log.
  const auto each = [&](const wb::WeightEntry& e) {
    if (weighings) weighings->see(e);
  };
  const auto past = [&](const wb::WeightEntry& e) {
    if (weighings) weighings->seePastBreak(e);
  };
  // One stdout line for the three outcomes: no log, a break (counting the entries before it) or an
  // intact chain.
  if (!load(path, check, each, past)) {
    std::printf("%s: no weight log, no entries\n", shown(path).c_str());
  } else if (check.firstBreak) {
    std::printf("%s: %s intact before the break\n", shown(path).c_str(),
                counted(check.entries, "entry", "entries").c_str());
  } else {
    std::printf("%s: %s, the chain intact\n", shown(path).c_str(), counted(check.entries, "entry", "entries").c_str());
  }
  // The comparison runs even when the log is missing or broken; with --log it is skipped and
  // counts as matching.
  const bool matching = !weighings || weighingsMatch(*weighings);
  // The break goes to stderr after the comparison's lines; either a break or a mismatch gives
  // status 1.
  const int chain = reportBreak(path, check);
  return chain == 0 && matching ? 0 : 1;
}

// Repair needs no installation flag: it acts on the log file alone, whichever way it was named.
int runRepair(Args& args) {
  const std::string path = logPath(args);
  if (!args.empty()) fail("weight-log repair takes no more arguments");
  // repairWeightLogTail does all reading and writing; this only reports its result and picks the
  // exit status.
  const wb::TailRepair r = wb::repairWeightLogTail(path);
  switch (r.result) {
    case wb::TailRepairResult::NoLog:
      std::printf("%s: no weight log, nothing to repair\n", shown(path).c_str());
      return 0;
    case wb::TailRepairResult::Intact:
      std::printf("%s: %s, the end is whole; nothing to repair\n", shown(path).c_str(),
                  counted(r.entries, "entry", "entries").c_str());
      return 0;
    case wb::TailRepairResult::Repaired:
      std::printf("%s: the last line (line %llu, %s) was not a whole entry; it is set aside in %s\n",
                  shown(path).c_str(), static_cast<unsigned long long>(r.line),
                  counted(r.asideBytes, "byte", "bytes").c_str(), shown(r.aside).c_str());
      std::printf("%s: %s kept, unchanged; weighings can be saved again\n", shown(path).c_str(),
                  counted(r.entries, "whole entry", "whole entries").c_str());
      return 0;
    // A break before the last line is left alone: the break goes to stderr, the explanation to
    // stdout, and the status is 1.
    case wb::TailRepairResult::NotAtTheEnd:
      std::fprintf(stderr, "wbsys-admin: %s: %s\n", shown(path).c_str(), r.otherBreak->text().c_str());
      std::printf("%s: the chain breaks before its last line; repair mends only a cut-short end, nothing changed\n",
                  shown(path).c_str());
      return 1;
    // Failed falls out of the switch to the failure report below.
    case wb::TailRepairResult::Failed: break;
  }
  // The failure text from the repair is reported against the log path, with "nothing changed"
  // appended.
  failOn(path, r.failure + "; nothing changed");
}

// Two lower-case hex digits per byte, e.g. bytes 0x0A 0xFF give "0aff"; empty input gives an empty
// string.
std::string hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

int runShow(Args& args) {
  const std::string ticket = takeOption(args, "--ticket");
  // Splits at the last dash, so a kind that holds dashes stays whole: "TRK01-000123" gives kind
  // "TRK01" and number "000123", "A-B-7" gives "A-B" and "7"; no dash, or a dash at either end, is
  // refused.
  const std::size_t dash = ticket.rfind('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == ticket.size()) fail("--ticket needs KIND-NUMBER");
  const std::string kind = ticket.substr(0, dash), number = ticket.substr(dash + 1);
  const std::string path = logPath(args);
  if (!args.empty()) fail("weight-log show takes no more arguments");
  wb::LogCheck check;
  int shownEntries = 0;
  // Only entries before a break reach the callback, and both kind and number must match as exact
  // text.
  const bool found = load(path, check, [&](const wb::WeightEntry& e) {
    if (e.kind != kind || e.ticket != number) return;
    ++shownEntries;
    // Fields go out escaped: a control byte in a name must not reach the terminal.
    std::printf("%llu %s %s %s %s %s %s %s-%s station %s user %s", static_cast<unsigned long long>(e.number),
                e.date.c_str(), e.time.c_str(), wb::escapeField(e.direction).c_str(), wb::escapeField(e.weight).c_str(),
                wb::escapeField(e.unit).c_str(), wb::escapeField(e.source).c_str(), wb::escapeField(e.kind).c_str(),
                wb::escapeField(e.ticket).c_str(), wb::escapeField(e.station).c_str(), wb::escapeField(e.user).c_str());
    // Port, frame format and the raw frame in hex are printed only for entries that are not
    // manual.
    if (!e.manual())
      std::printf(" port %s format %s frame %s", wb::escapeField(e.port).c_str(),
                  wb::escapeField(e.frameFormat).c_str(), hex(e.rawFrame).c_str());
    // The hash is printed as it is, without escaping.
    std::printf(" hash %s\n", e.hash.c_str());
  });
  // Unlike verify, a missing log is an error for show.
  if (!found) failOn(path, "no weight log");
  if (!shownEntries) std::printf("no entries for %s\n", wb::escapeField(ticket).c_str());
  // The status reflects a break even when matching entries were printed.
  return reportBreak(path, check);
}

// Turns DD/MM/YYYY into an eight-digit YYYYMMDD text, so comparing two keys as strings orders them
// by date; a one-digit day or month is accepted and zero-padded in the key.
std::string dateKey(Args& args, const char* opt) {
  const std::string text = takeOption(args, opt);
  if (text.empty()) fail(std::string("missing ") + opt + " DD/MM/YYYY");
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // The count must be exactly 3: anything after the year is read into `tail` and makes it 4, so
  // trailing text is refused; the calendar check rejects impossible days.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3 || !wb::isValidYmd(y, m, d))
    fail(std::string(opt) + ": not a date DD/MM/YYYY: " + text);
  // Eight digits and the terminating NUL.
  char key[9];
  std::snprintf(key, sizeof key, "%04d%02d%02d", y, m, d);
  return key;
}

// Quotes a field only when it holds a comma, quote, CR or LF, doubling each inner quote; e.g. a"b
// becomes "a""b".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

int runExport(Args& args) {
  const bool replace = takeFlag(args, "--yes");
  // Both ends are required; the keys compare as text, which gives date order.
  const std::string from = dateKey(args, "--from"), to = dateKey(args, "--to");
  if (from > to) fail("--from is after --to");
  if (args.empty()) fail("weight-log export needs a FILE");
  // FILE is the first argument left once --yes, --from and --to are removed, before --settings or
  // --log are taken, so FILE must come before those two options.
  const std::string file = args.front();
  args.erase(args.begin());
  const std::string path = logPath(args);
  if (!args.empty()) fail("weight-log export takes one FILE");
  struct stat st {};
  // Anything existing at the path, a directory included, is refused unless --yes was given.
  if (::stat(file.c_str(), &st) == 0 && !replace) fail(shown(file) + " exists; add --yes to replace it");
  wb::LogCheck check;
  // The whole CSV is built in memory first, so a missing log fails before the output file is
  // created or truncated.
  std::string csv = "number,date,time,station,user,kind,ticket,direction,weight,unit,source,port,format,frame,hash\r\n";
  std::uint64_t written = 0;
  const bool found = load(path, check, [&](const wb::WeightEntry& e) {
    // Both ends included: entries are kept when their date text lies between the two keys.
    if (e.date < from || e.date > to) return;
    ++written;
    csv += std::to_string(e.number);
    // Twelve text fields go through csvField; the number comes first, and the frame as hex and the
    // hash are appended without quoting.
    for (const std::string* f : {&e.date, &e.time, &e.station, &e.user, &e.kind, &e.ticket, &e.direction, &e.weight,
                                 &e.unit, &e.source, &e.port, &e.frameFormat})
      csv += "," + csvField(*f);
    csv += "," + hex(e.rawFrame) + "," + e.hash + "\r\n";
  });
  if (!found) failOn(path, "no weight log");
  // Binary mode so the CRLF line ends are written unchanged; an existing file is truncated.
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) failOn(file, std::strerror(errno));
  const bool ok = std::fwrite(csv.data(), 1, csv.size(), out) == csv.size();
  // A short write or a failed close both count as a write failure.
  if (std::fclose(out) != 0 || !ok) failOn(file, "cannot be written");
  std::printf("%s written to %s\n", counted(written, "entry", "entries").c_str(), shown(file).c_str());
  // The CSV is written even when the chain breaks; only the status reports it.
  return reportBreak(path, check);
}

// The first argument picks the action and the rest are passed on for that action to parse.
int run(const Args& argsIn) {
  Args args = argsIn;
  if (args.empty()) fail("weight-log needs verify, show, export or repair");
  const std::string what = args.front();
  args.erase(args.begin());
  if (what == "verify") return runVerify(args);
  if (what == "show") return runShow(args);
  if (what == "export") return runExport(args);
  if (what == "repair") return runRepair(args);
  // An unknown action is a usage error, status 2.
  fail("weight-log: unknown action " + what);
}

AdminCommand reg(
    "weight-log",
    "weight-log verify [--settings FILE | --log PATH]\n"
    "       weight-log show --ticket KIND-NUMBER [--settings FILE | --log PATH]\n"
    "       weight-log export FILE --from DD/MM/YYYY --to DD/MM/YYYY [--yes] [--settings FILE | --log PATH]\n"
    "       weight-log repair [--settings FILE | --log PATH]",
    "The log of every weight accepted into a weighing (WEIGHT.LOG in the transaction\n"
    "folder, or the file --log names).\n"
    "verify walks the chain of entries and names the first that breaks it: a\n"
    "damaged line, an append cut short, entries missing, an entry inserted or out\n"
    "of order, an entry altered. With an installation (not --log) it then compares\n"
    "every weighing with its entries, found by kind and ticket in the intact part\n"
    "of the log: a stored weight that is not its entry's, or no entry at all.\n"
    "show prints the entries of one weighing (\"TRK01-000123\").\n"
    "export writes the entries of a date range, both ends included, as CSV; an\n"
    "existing FILE is only replaced with --yes. show and export read the entries\n"
    "before a break and report the break.\n"
    "repair mends a log whose last line is not a whole entry (a workstation that\n"
    "stopped in the middle of an append), which stops every weighing's save: it\n"
    "keeps every whole entry, moves the torn end into WEIGHT.LOG.torn-N beside\n"
    "the log and says so. It changes nothing when the chain breaks elsewhere.\n"
    "\n"
    "Exit status: 0 the chain is intact (and every weighing matches; repair: the\n"
    "end is whole or mended), 1 it breaks or a weighing does not match, 2 wrong\n"
    "arguments or a log that cannot be read or written.",
    run);

}  // namespace
}  // namespace wbadmin
