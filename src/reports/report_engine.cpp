/*
 * Prints a parsed report definition over the records of the "detail" work area. REPSTART sets up
 * the report variables (ReportValues puts them back afterwards) and uses Walker to find the first
 * qualifying record before it opens a print job. ReportRun then prints page by page: H at the top
 * of each page, record() for each qualifying record, F before the next page, and finishSections at
 * the end. Expressions compile on first use and are guarded. After a failure, the Default answer
 * skips that expression for the rest of the report, and any other answer throws ReportStopped,
 * which REPSTART turns into a Stopped outcome.
 */
#include "report_engine.h"

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shell/core/scoped_vars.h"
#include "shell/core/settings.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Thrown when the operator answers Quit to a failing expression.
struct ReportStopped {};

// Raises a type mismatch shaped like an evaluator error, so the same handler path serves both. It
// never returns, so each caller catches it at once.
[[noreturn]] void wrongType(const std::string& expression, const char* wanted, const Value& got) {
  ErrorInfo e;
  e.kind = ErrorKind::TypeMismatch;
  e.subsystem = "BASE";
  e.subCode = 1099;
  e.description = std::string("Argument error: ") + wanted + " expected, got " + got.typeLetter();
  e.operation = "report definition";
  e.exprText = expression;
  throw RuntimeError(std::move(e));
}

// One expression of the definition, compiled on first use, with whether it
// has failed in this report.
struct Guarded {
  std::string text;
  std::shared_ptr<const Expr> compiled;
  bool failed = false;

  // The value, or nothing when it failed now or before.
  std::optional<Value> eval() {
    // Once failed, returns nothing without evaluating again, so the operator is asked at most once
    // per expression per report.
    if (failed) return std::nullopt;
    try {
      // Compiles once, on first use; a compile error is caught like an evaluation error.
      if (!compiled) compiled = compile(text);
      return compiled->eval(defaultContext());
    } catch (RuntimeError& err) {
      // Retry is refused and Default offered. Default marks the expression failed, and any other
      // answer stops the whole report.
      err.info().canRetry = false;
      err.info().canDefault = true;
      if (err.info().exprText.empty()) err.info().exprText = text;
      if (errorHandler().handle(err.info()) != ErrorAnswer::Default) throw ReportStopped{};
      failed = true;
      return std::nullopt;
    }
  }
};

void setNum(const char* name, double v) { vars().set(name, Value(v)); }
double num(const char* name) { return vars().number(name); }

// A fresh array of n zeros, used to reset the accumulators.
Value numbers(int n) {
  Value a = Value::array(static_cast<std::size_t>(n));
  for (Value& v : *a.arrayPtr()) v = Value(0.0);
  return a;
}

// The accumulator slot `n` (1-based) of the array variable `name`, or
// nullptr when the variable is no longer an array that long.
Value* slot(const char* name, int n) {
  Value* a = vars().find(name);
  if (!a || !a->isArray() || a->arrayPtr()->size() < static_cast<std::size_t>(n)) return nullptr;
  // n is 1-based, so n equal to the array size is its last element.
  return &(*a->arrayPtr())[static_cast<std::size_t>(n - 1)];
}

// A slot number written as hundredths: only whole numbers in 1..max count.
int slotNumber(double n, int max) {
  // n1 has already been divided by 100, so "  300" gives 3. A value such as 2.5 or 0 gives 0,
  // which callers treat as no slot.
  if (n != std::floor(n) || n < 1 || n > max) return 0;
  return static_cast<int>(n);
}

class ReportRun {
 public:
  ReportRun(const ReportDefinition& def, WorkArea& detail, PrintJob& job, const ReportStyle& style,
            const ReportHooks& hooks)
      : def_(def), detail_(detail), job_(job), style_(style), hooks_(hooks) {
    for (const ReportLine& l : def.lines) lines_.push_back({l.expression, nullptr, false});
    const int feed = style.feed < 0 ? 0 : style.feed;
    const int divisor = style.pageLines + feed;
    // A negative feed counts as 0. For example, a page 3300 dots high with 60 lines and feed 6
    // gives 3300 / 66 = 50 dots per line. A zero divisor uses the whole page height.
    lineHeight_ = divisor > 0 ? job.pageHeight() / divisor : job.pageHeight();
    margin_ = leftMarginDots(def.info.leftm, job.dpiX());
  }

  void start() {
    setNum("NMAXL", style_.pageLines);
    setNum("NLINE", 0);
    setNum("NPAGE", 0);
    setNum("NPGNO", 0);
  }

  // NPAGE counts every page, while NPGNO counts pages within the group. The frame is cleared so LV
  // never spans pages, and H prints at once.
  void newPage() {
    job_.startPage();
    ++pages_;
    setNum("NLINE", 0);
    setNum("NPAGE", num("NPAGE") + 1);
    setNum("NPGNO", num("NPGNO") + 1);
    frameTop_.reset();
    frameBottom_.reset();
    section('H');
  }

  void endPage() { job_.endPage(); }

  // Group and block changes, then D, for the current (qualifying) record.
  void record(Guarded& group, Guarded& block) {
    // Both are evaluated before comparing. A failed expression gives an empty inner optional,
    // which equals itself, so it marks no change after its first record.
    const std::optional<Value> g = evalOn(group);
    const std::optional<Value> b = evalOn(block);
    // group_ is empty at the start, so the first record always fires G and B.
    const bool groupChanged = !group_ || *group_ != g;
    // A group change always starts a new block as well.
    if (groupChanged || !block_ || *block_ != b) {
      // E closes the previous block only when it had records, so no E prints before the first
      // record.
      if (num("NSUB") > 0) section('E');
      if (groupChanged) {
        if (num("NSUM") > 0) {
          section('S');
          // With CEJECT "Y" (any case, blanks ignored), each finished group's summary is followed
          // by F and a new page.
          if (upper(trim(vars().text("CEJECT"))) == "Y") {
            section('F');
            endPage();
            newPage();
          }
        }
        // The new group's page counter is 1 from here on, even after an eject.
        setNum("NPGNO", 1);
        group_ = g;
        vars().set("CSUM", numbers(kAccumulatorSlots));
        setNum("NSUM", 0);
        section('G');
      }
      block_ = b;
      vars().set("CSUB", numbers(kAccumulatorSlots));
      setNum("NSUB", 0);
      section('B');
    }
    // The counters rise before D, so D sees this record counted: the first record of a block sees
    // NSUB 1.
    setNum("NITEM", num("NITEM") + 1);
    setNum("NSUM", num("NSUM") + 1);
    setNum("NSUB", num("NSUB") + 1);
    ++records_;
    section('D');
    // Runs only after D has printed, once per printed record.
    if (hooks_.detailDone) hooks_.detailDone();
  }

  // At the end, closes the open block and group, then prints T once if any record printed.
  void finishSections() {
    if (num("NSUB") > 0) section('E');
    if (num("NSUM") > 0) section('S');
    if (num("NITEM") > 0) section('T');
  }

  int pages() const { return pages_; }
  long records() const { return records_; }

  void section(char letter);

 private:
  std::optional<Value> evalOn(Guarded& g) {
    areas().select(detail_.number());
    return g.eval();
  }
  int lineTop(double line) const { return static_cast<int>(std::trunc(line * lineHeight_)); }
  // Positions are in inches after the division by 100: 1.25 at 300 dpi gives 375 dots past the
  // left margin.
  int x(double hundredths) const { return margin_ + static_cast<int>(std::trunc(hundredths * job_.dpiX())); }
  void say(const ReportLine& l, int row, int col, const std::string& text);
  void extendFrame(int y) {
    frameTop_ = frameTop_ ? std::min(*frameTop_, y) : y;
    frameBottom_ = frameBottom_ ? std::max(*frameBottom_, y) : y;
  }

  const ReportDefinition& def_;
  WorkArea& detail_;
  PrintJob& job_;
  const ReportStyle& style_;
  const ReportHooks& hooks_;
  std::vector<Guarded> lines_;
  int lineHeight_ = 0;
  int margin_ = 0;
  int pages_ = 0;
  long records_ = 0;
  // The remembered values; none at the start, which no value equals. The
  // inner optional is empty for an expression that failed.
  std::optional<std::optional<Value>> group_, block_;
  std::optional<int> frameTop_, frameBottom_;
};

void ReportRun::say(const ReportLine& l, int row, int col, const std::string& text) {
  // Fonts are 1 to 3; an empty text or any other style prints nothing.
  if (l.style < 1 || l.style > 3 || text.empty()) return;
  const FontDesc& font = style_.fonts[l.style - 1];
  Align align = Align::Left;
  if (l.align != ReportAlign::Start) {
    // Right-aligned and centred texts never start left of the printable area.
    const int width = job_.textWidth(text, font);
    // End text finishes at col and Centre text is centred on it. When either would start left of
    // 0, it prints left-aligned at column 0 instead.
    const int start = l.align == ReportAlign::End ? col - width : col - width / 2;
    if (start < 0)
      col = 0;
    else
      align = l.align == ReportAlign::End ? Align::Right : Align::Centre;
  }
  job_.text(row, col, text, font, align);
}

void ReportRun::section(char letter) {
  // Runs the lines of one section in file order.
  for (std::size_t i = 0; i < def_.lines.size(); ++i) {
    const ReportLine& l = def_.lines[i];
    if (l.section != letter) continue;
    // No pen outside styles 1-3, and the line commands draw only with a pen.
    const PenSpec* pen = l.style >= 1 && l.style <= 3 ? &style_.pens[l.style - 1] : nullptr;
    switch (l.command) {
      case ReportCommand::LF:
      case ReportCommand::NF:
      case ReportCommand::LO: {
        // LF moves NLINE on before printing and NF prints on the current line. LO prints n1 inches
        // down and n2 across, whatever NLINE is.
        if (l.command == ReportCommand::LF) setNum("NLINE", num("NLINE") + 1);
        std::optional<Value> v = evalOn(lines_[i]);
        if (v && !v->isText()) {
          // A wrong type fails the line like any other error.
          try {
            wrongType(l.expression, "text", *v);
          } catch (RuntimeError& err) {
            err.info().canDefault = true;
            if (errorHandler().handle(err.info()) != ErrorAnswer::Default) throw ReportStopped{};
            lines_[i].failed = true;
            v.reset();
          }
        }
        if (!v) break;
        // The text is trimmed, so an all-blank result prints nothing.
        const std::string text = trim(v->text());
        if (l.command == ReportCommand::LO)
          say(l, static_cast<int>(std::trunc(l.n1 * job_.dpiY())), x(l.n2), text);
        else
          say(l, lineTop(num("NLINE")), x(l.n1), text);
        break;
      }
      // NH sets the frame top at the line below the current one; LH lines then extend the frame,
      // and LV draws from top to bottom.
      case ReportCommand::NH: frameTop_ = lineTop(num("NLINE") + 1); break;
      case ReportCommand::LH: {
        setNum("NLINE", num("NLINE") + 1);
        // LH moves NLINE on and draws at the foot of the new line: NLINE 4 becomes 5, and the rule
        // is drawn at lineTop(6).
        const int y = lineTop(num("NLINE") + 1);
        extendFrame(y);
        if (pen) job_.line(y, x(l.n1), y, x(l.n2), *pen);
        break;
      }
      case ReportCommand::LV:
        if (pen && frameTop_ && frameBottom_) job_.line(*frameTop_, x(l.n1), *frameBottom_, x(l.n1), *pen);
        break;
      case ReportCommand::LX:
        // A vertical rule at n1 from the foot of line n2 to the foot of line n3.
        if (pen) job_.line(lineTop(l.n2 + 1), x(l.n1), lineTop(l.n3 + 1), x(l.n1), *pen);
        break;
      case ReportCommand::SM: {
        // The expression is evaluated even when the slot number is invalid. Its value is added to
        // slot n of CSUB, CSUM and CTOT together, and a slot that is not a number counts as 0.
        const int n = slotNumber(l.n1, kAccumulatorSlots);
        std::optional<Value> v = evalOn(lines_[i]);
        if (!v || n == 0) break;
        if (!v->isNumber()) {
          try {
            wrongType(l.expression, "number", *v);
          } catch (RuntimeError& err) {
            err.info().canDefault = true;
            if (errorHandler().handle(err.info()) != ErrorAnswer::Default) throw ReportStopped{};
            lines_[i].failed = true;
            break;
          }
        }
        for (const char* name : {"CSUB", "CSUM", "CTOT"})
          if (Value* s = slot(name, n)) *s = Value((s->isNumber() ? s->number() : 0.0) + v->number());
        break;
      }
      case ReportCommand::NA: {
        // NA stores a value of any type in a CDNAME slot.
        const int n = slotNumber(l.n1, kNameSlots);
        std::optional<Value> v = evalOn(lines_[i]);
        if (!v || n == 0) break;
        if (Value* s = slot("CDNAME", n)) *s = *v;
        break;
      }
      case ReportCommand::None: break;
    }
  }
  // Leaves the detail area selected for the caller after every line has run.
  areas().select(detail_.number());
}

// The report's variables, put back as they were when the report ends.
class ReportValues {
 public:
  // Fresh accumulators and name slots, with every counter at 0.
  ReportValues() {
    vars().set("CSUB", numbers(kAccumulatorSlots));
    vars().set("CSUM", numbers(kAccumulatorSlots));
    vars().set("CTOT", numbers(kAccumulatorSlots));
    Value names = Value::array(kNameSlots);
    for (Value& v : *names.arrayPtr()) v = Value(std::string());
    vars().set("CDNAME", names);
    for (const char* n : {"NITEM", "NSUM", "NSUB", "NPAGE", "NPGNO", "NLINE", "NMAXL"}) setNum(n, 0);
  }

 private:
  // Member initialisers run before the constructor body, so the values saved are those from before
  // the report.
  ScopedVars saved_{{"CSUB", "CSUM", "CTOT", "CDNAME", "NITEM", "NSUM", "NSUB", "NPAGE", "NPGNO", "NLINE", "NMAXL"}};
};

// DATACHECK and the walk to the next qualifying record, with the progress.
class Walker {
 public:
  Walker(const ReportDefinition& def, WorkArea& detail, const ReportHooks& hooks)
      : detail_(detail), hooks_(hooks), total_(detail.recordCount()) {
    // An empty CONDI means no filter.
    if (!def.info.condi.empty()) condi_ = Guarded{def.info.condi, nullptr, false};
  }

  // Order: deleted records first, then ownRanges, then follow (so CONDI and inRanges run after
  // it), then CONDI, then inRanges.
  bool qualifies() {
    if (detail_.deleted()) return false;
    if (hooks_.ownRanges) {
      areas().select(detail_.number());
      if (!hooks_.ownRanges()) return false;
    }
    if (hooks_.follow) hooks_.follow();
    if (condi_) {
      areas().select(detail_.number());
      std::optional<Value> v = condi_->eval();
      if (v && !v->isLogical()) {
        try {
          wrongType(condi_->text, "logical", *v);
        } catch (RuntimeError& err) {
          err.info().canDefault = true;
          if (errorHandler().handle(err.info()) != ErrorAnswer::Default) throw ReportStopped{};
          // A failed CONDI returns nothing from then on, so every later record fails to qualify as
          // well.
          condi_->failed = true;
          return false;
        }
      }
      if (!v || !v->logical()) return false;
    }
    areas().select(detail_.number());
    return !hooks_.inRanges || hooks_.inRanges();
  }

  // From the current record on, the first that qualifies (or EOF).
  void toQualifying() {
    while (!detail_.eof()) {
      visited();
      if (qualifies()) return;
      detail_.skip(1);
    }
    // At end of file, follow runs once more.
    if (hooks_.follow) hooks_.follow();
  }

  void next() {
    detail_.skip(1);
    toQualifying();
  }

 private:
  void visited() {
    // The stop hook is checked for every visited record, whether or not it qualifies.
    if (hooks_.stop && hooks_.stop()) throw ReportStopped{};
    ++visited_;
    if (!hooks_.progress || total_ == 0) return;
    // Visiting 250 of 1000 records gives 25. progress is called only when the percentage changes.
    const int p = static_cast<int>(std::min<long>(100, visited_ * 100 / static_cast<long>(total_)));
    if (p != shown_) hooks_.progress(shown_ = p);
  }

  WorkArea& detail_;
  const ReportHooks& hooks_;
  std::optional<Guarded> condi_;
  std::uint32_t total_;
  long visited_ = 0;
  int shown_ = -1;
};

}  // namespace

ReportStyle reportStyleFromSettings() {
  ReportStyle s;
  // CPAGEL gives the lines per page and CPLENGHT the feed.
  s.pageLines = static_cast<int>(textToNumber(settingText("CPAGEL")));
  s.feed = static_cast<int>(textToNumber(settingText("CPLENGHT")));
  const Value* f = vars().find("CPRNFAC");
  // A numeric CPRNFAC variable overrides the setting of the same name.
  const double factor = f && f->isNumber() ? f->number() : textToNumber(settingText("CPRNFAC"));
  for (int n = 1; n <= 3; ++n) {
    const std::string k = std::to_string(n);
    FontDesc& font = s.fonts[n - 1];
    font.face = toUtf8(settingText("CFONT" + k));
    // Font sizes are scaled by the factor and truncated (width 10 at factor 1.5 gives 15); pen
    // widths are not scaled.
    font.width = static_cast<int>(std::trunc(textToNumber(settingText("CWIDTH" + k)) * factor));
    font.height = static_cast<int>(std::trunc(textToNumber(settingText("CHEIGHT" + k)) * factor));
    s.pens[n - 1].width = static_cast<int>(textToNumber(settingText("CPEN" + k)));
  }
  return s;
}

void registerReportFunctions() {
  // REPLINE(n) adds n to NLINE and returns empty text, so a print expression can use it to move
  // the line count. REPSTART registers it each time.
  registerFunction("REPLINE", 1, 1, [](EvalContext&, std::span<const Value> a) {
    const double n = a[0].number();
    vars().set("NLINE", Value(vars().number("NLINE") + n));
    return Value(std::string());
  });
}

ReportResult REPSTART(const ReportDefinition& def, WorkArea& detail, DocumentOutput& output, const DocumentInfo& doc,
                      const ReportStyle& style, const ReportHooks& hooks) {
  registerReportFunctions();
  ReportValues values;
  ReportResult result;
  Guarded group{def.info.group, nullptr, false};
  Guarded block{def.info.block, nullptr, false};
  Walker walk(def, detail, hooks);
  std::unique_ptr<PrintJob> job;
  try {
    detail.goTop();
    walk.toQualifying();
    // With no qualifying record, the result is NoData and no print job is opened.
    if (detail.eof()) {
      result.outcome = ReportOutcome::NoData;
      return result;
    }
    job = output.begin(kReportJobName, doc);
    if (!job) {
      result.outcome = ReportOutcome::NoJob;
      return result;
    }
    ReportRun run(def, detail, *job, style, hooks);
    run.start();
    bool printed = false;
    while (!detail.eof()) {
      // F and the end of page come only between pages; the last page is closed after
      // finishSections.
      if (printed) {
        run.section('F');
        run.endPage();
      }
      run.newPage();
      // At least one record, so a page whose header fills it still moves on.
      do {
        run.record(group, block);
        printed = true;
        walk.next();
      } while (!detail.eof() && num("NLINE") < num("NMAXL"));
    }
    run.finishSections();
    run.endPage();
    result.pages = run.pages();
    result.records = run.records();
  } catch (const ReportStopped&) {
    // A stopped report never finishes its job, and its result keeps zero pages and records.
    areas().select(detail.number());
    result.outcome = ReportOutcome::Stopped;
    return result;
  }
  // Whatever finish() reports is stored and passed on to output.finished.
  result.produced = job->finish();
  output.finished(*job, doc, result.produced);
  result.outcome = ReportOutcome::Printed;
  areas().select(detail.number());
  return result;
}

}  // namespace wb
