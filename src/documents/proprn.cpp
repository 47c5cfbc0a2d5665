#include "proprn.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document_output.h"
#include "reprint_audit.h"
#include "shell/core/paths.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/settings.h"
#include "shell/core/sound.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "template_line.h"

namespace wb {

namespace {

// The print-time values a template can use; they live for one printing.
constexpr const char* kPrintValues[] = {"OPRN",  "NVGRAPH", "NHGRAPH", "CLINENO", "CLINEMAX", "CLINEFEED", "NI",
                                        "NPAGE", "NV",      "PSUM",    "NWLOGIN", "NWLOGOUT", "LWMANIN",   "LWMANOUT"};
constexpr int kStartLinesPerPage = 8;
// NET_USE's wait for the template table.
constexpr int kTableWaitSeconds = 10;
// The opening tones: Hz, each three ticks of the 18.2 Hz clock.
constexpr int kTones[] = {200, 300, 400};
constexpr int kToneMs = 165;

double num(const char* name) { return vars().number(name); }
void setNum(const char* name, double v) { vars().set(name, Value(v)); }

[[noreturn]] void wrongType(const std::string& expression, const char* wanted, const Value& got) {
  ErrorInfo e;
  e.kind = ErrorKind::TypeMismatch;
  e.subsystem = "BASE";
  e.subCode = 1099;
  e.description = std::string("Argument error: ") + wanted + " expected, got " + got.typeLetter();
  e.operation = "document template";
  e.exprText = expression;
  throw RuntimeError(std::move(e));
}

// Document font n (1-3) is the setting Font(n+3) with its width and height.
FontDesc documentFont(int n) {
  const std::string k = std::to_string(n + 3);
  FontDesc f;
  f.face = toUtf8(settingText("CFONT" + k));
  f.width = static_cast<int>(textToNumber(settingText("CWIDTH" + k)));
  f.height = static_cast<int>(textToNumber(settingText("CHEIGHT" + k)));
  return f;
}

PenSpec documentPen(int n) {
  PenSpec p;
  p.width = static_cast<int>(textToNumber(settingText("CPEN" + std::to_string(n))));
  return p;
}

// The bitmap a template names. Templates written on Windows may carry a
// whole path; only its last part counts, looked up among the bitmaps
// (CDRV1 "library") and then in CDRV1 itself, so no template can reach
// outside the installation's folders.
std::optional<std::string> imageFile(const std::string& written) {
  const std::size_t sep = written.find_last_of("/\\");
  const std::string base = sep == std::string::npos ? written : written.substr(sep + 1);
  const std::string folder = vars().text("CDRV1");
  std::error_code ec;
  for (auto p : {joinPath(folder, "library", base), joinPath(folder, base)})
    if (p && std::filesystem::is_regular_file(*p, ec)) return p;
  return std::nullopt;
}

// The template file CDRV1 + name + ".txt"; empty when it does not exist or
// the name could leave the folder.
std::optional<std::string> templateFile(const std::string& name) {
  auto p = joinPath(vars().text("CDRV1"), name + ".txt");
  std::error_code ec;
  if (!p || !std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
  return p;
}

// The work table "P_" + user holding the template lines: created anew for
// every printing, held exclusively, closed when the printing ends.
class TemplateTable {
 public:
  ~TemplateTable() { close(); }

  void close() {
    if (area_) areas().close(kDocPrnAlias);
    area_ = 0;
  }

  // False when the table cannot be made or opened.
  bool open() {
    const std::string name = workTableName(kDocPrnPrefix, vars().text("CUSER"));
    if (name.empty()) return false;
    const std::string path = resolveFolder(vars().text("CDRV4")) + name;
    WorkAreas& w = areas();
    w.close(kDocPrnAlias);
    std::vector<DbfField> fields;
    for (const FieldDef& f : lineTableFields()) fields.push_back(DbfField{f.name, f.type, f.width, f.decimals, 0});
    try {
      createTable(path, fields);
      w.select(0);
      if (!NET_USE(path, true, kTableWaitSeconds, kDocPrnAlias)) return false;
    } catch (const RuntimeError&) {
      return false;
    }
    area_ = w.current();
    return true;
  }

  // Loads the template file and returns its lines, parsed, in file order.
  std::vector<TemplateLine> load(const std::string& file) {
    WorkArea& a = areas().area(area_);
    a.appendFromText(file);
    std::vector<TemplateLine> lines;
    for (a.goTop(); !a.eof(); a.skip(1)) {
      TemplateLine t = parseTemplateLine(a.fieldBytes(0));
      if (t.section != 0 && t.command != TemplateCommand::Ignored) lines.push_back(std::move(t));
    }
    return lines;
  }

  int area() const { return area_; }

 private:
  int area_ = 0;
};

// One printing: the template, the job, fonts and pens.
class DocumentRun {
 public:
  DocumentRun(PrintJob& job, std::vector<TemplateLine> lines, int templateArea)
      : job_(job), lines_(std::move(lines)), templateArea_(templateArea) {
    for (int n = 1; n <= 3; ++n) {
      fonts_[n - 1] = documentFont(n);
      pens_[n - 1] = documentPen(n);
    }
  }

  void section(char letter);

 private:
  Value evaluateLine(const TemplateLine& t);
  void say(const TemplateLine& t, int row, int col, const std::string& text);

  PrintJob& job_;
  std::vector<TemplateLine> lines_;
  int templateArea_;
  FontDesc fonts_[3];
  PenSpec pens_[3];
};

DocumentRun* gRun = nullptr;

Value DocumentRun::evaluateLine(const TemplateLine& t) {
  const bool isSay = t.command == TemplateCommand::Say;
  Value none = isSay ? Value(std::string()) : Value(0.0);
  if (trim(t.expression).empty()) return none;
  return runGuarded(
      [&] {
        // Expressions run with the template table selected, as they always
        // have: fields must be named with their alias.
        areas().select(templateArea_);
        Value v = evaluate(t.expression);
        if (isSay && !v.isText()) wrongType(t.expression, "text", v);
        if (!isSay && !v.isNumber()) wrongType(t.expression, "number", v);
        return v;
      },
      none, false, true);
}

void DocumentRun::say(const TemplateLine& t, int row, int col, const std::string& text) {
  if (t.number < 1 || t.number > 3 || text.empty()) return;
  const FontDesc& font = fonts_[t.number - 1];
  Align align = Align::Left;
  if (t.align != SayAlign::Start) {
    // Right-aligned and centred texts never start left of the page edge.
    const int width = job_.textWidth(text, font);
    const int start = t.align == SayAlign::End ? col - width : col - width / 2;
    if (start < 0) {
      col = 0;
    } else {
      align = t.align == SayAlign::End ? Align::Right : Align::Centre;
    }
  }
  job_.text(row, col, text, font, align);
}

void DocumentRun::section(char letter) {
  const double dpiV = num("NVGRAPH"), dpiH = num("NHGRAPH");
  for (const TemplateLine& t : lines_) {
    if (t.section != letter) continue;
    int row = toDeviceUnits(t.row, dpiV);
    int col = toDeviceUnits(t.col, dpiH);
    int row2 = toDeviceUnits(t.row2, dpiV);
    const int col2 = toDeviceUnits(t.col2, dpiH);
    const Value value = isTextCommand(t.command) ? evaluateLine(t) : Value();

    // Detail lines print one line feed lower per line used on the page; an
    // I line takes a line of its own only when it prints a text. Lines and
    // pictures move whole, so a rule under a detail line stays level, and
    // in an I line they keep to the line last used without taking one.
    bool shift = letter == 'D';
    if (letter == 'I') {
      if (t.command == TemplateCommand::Say) {
        if (!trim(value.text()).empty()) {
          setNum("CLINENO", num("CLINENO") + 1);
          shift = true;
        }
      } else {
        shift = t.command == TemplateCommand::Line || t.command == TemplateCommand::Image;
      }
    }
    if (shift) {
      const int offset = static_cast<int>(std::trunc((num("CLINENO") - 1) * num("CLINEFEED")));
      row += offset;
      if (t.command == TemplateCommand::Line) row2 += offset;
    }

    switch (t.command) {
      case TemplateCommand::Say: say(t, row, col, trimRight(value.text())); break;
      case TemplateCommand::Line: job_.line(row, col, row2, col2, pens_[t.number - 1]); break;
      case TemplateCommand::Image:
        if (auto file = imageFile(t.file)) job_.bitmap(row, col, col2, row2, *file);
        break;
      case TemplateCommand::DtMax:
        // Lines per page as written; the line feed converted like a column.
        if (letter == 'H' || letter == 'S') {
          setNum("CLINEMAX", t.row);
          setNum("CLINEFEED", toDeviceUnits(t.col, dpiH));
        }
        break;
      case TemplateCommand::Sum:
        if (t.number >= 1 && t.number <= kAccumulators) {
          const Value* sums = vars().find("PSUM");
          if (sums && sums->isArray() && sums->arrayPtr()->size() >= static_cast<std::size_t>(t.number)) {
            Value& acc = (*sums->arrayPtr())[static_cast<std::size_t>(t.number - 1)];
            acc = Value((acc.isNumber() ? acc.number() : 0.0) + value.number());
          }
        }
        break;
      case TemplateCommand::Ignored: break;
    }
  }
}

class RunScope {
 public:
  explicit RunScope(DocumentRun& r) : old_(std::exchange(gRun, &r)) {}
  ~RunScope() { gRun = old_; }

 private:
  DocumentRun* old_;
};

void startValues(const std::string& jobName) {
  vars().set("OPRN", Value(jobName));
  setNum("NVGRAPH", 0);
  setNum("NHGRAPH", 0);
  setNum("CLINENO", 0);
  setNum("CLINEMAX", kStartLinesPerPage);
  setNum("CLINEFEED", 0);
  setNum("NI", 0);
  setNum("NPAGE", 0);
  setNum("NV", 0);
  // A weighing's weight log entries: none unless the caller gives them.
  setNum("NWLOGIN", 0);
  setNum("NWLOGOUT", 0);
  vars().set("LWMANIN", Value(false));
  vars().set("LWMANOUT", Value(false));
  Value sums = Value::array(kAccumulators);
  for (Value& v : *sums.arrayPtr()) v = Value(0.0);
  vars().set("PSUM", sums);
}

// Counts the print on the record and logs a reprint.
void countPrint(const std::string& name, int wdataArea) {
  WorkAreas& w = areas();
  w.select(wdataArea);
  WorkArea& wd = w.cur();
  const int field = wd.fieldIndex("PRINT");
  if (field < 0) return;
  if (wd.field(field).number() < kMaxPrintCount) {
    REC_LOCK(0);
    // As stored now: another workstation may have printed meanwhile.
    const double count = wd.field(field).number();
    if (count < kMaxPrintCount) wd.setField(field, Value(count + 1));
    wd.commit();
    wd.unlock();
  }
  const int count = static_cast<int>(wd.field(field).number());
  if (count > 1) {
    const int ticket = wd.fieldIndex("TICKET");
    writeReprintAudit(name, ticket < 0 ? std::string() : std::string(wd.fieldBytes(ticket)), count);
    w.select(wdataArea);
  }
}

void printDocument(const std::string& name, bool withDetail) {
  WorkAreas& w = areas();
  w.select("wdata");
  const int wdataArea = w.current();
  WorkArea& wd = w.cur();
  if (wd.eof()) return;  // no record to print
  const std::string title = th(kDocPrintTitle);
  if (wd.deleted()) {
    prompter().alert(th(kMsgDocDeleted), title);
    return;
  }
  const std::optional<std::string> file = templateFile(name);
  if (!file) {
    prompter().alert(th(kMsgNoForm) + name, title);
    w.select(wdataArea);
    return;
  }
  TemplateTable table;
  if (!table.open()) {
    prompter().alert(th(kMsgPrintTableNotReady), title);
    w.select(wdataArea);
    return;
  }
  std::vector<TemplateLine> lines = table.load(*file);

  for (int hz : kTones) soundPlayer().tone(hz, kToneMs);

  const int ticketField = wd.fieldIndex("TICKET");
  const DocumentInfo info{name, ticketField < 0 ? std::string() : trim(wd.fieldBytes(ticketField))};
  DocumentOutput& output = documentOutput();
  std::unique_ptr<PrintJob> job = output.begin(title, info);
  if (!job) {
    w.select(wdataArea);
    return;
  }
  setNum("NVGRAPH", job->dpiY());
  setNum("NHGRAPH", job->dpiX());
  setNum("CLINEMAX", kStartLinesPerPage);
  setNum("CLINEFEED", std::trunc(0.2 * job->dpiY()));

  DocumentRun run(*job, std::move(lines), table.area());
  bool produced = false;
  {
    RunScope scope(run);
    job->startPage();
    setNum("NPAGE", 1);
    bool pageOpen = true;
    PRINTXT("H");

    const int indentField = wd.fieldIndex("INDENT");
    WorkArea* detail = w.find("detail");
    const std::string key = indentField < 0 ? std::string() : std::string(wd.fieldBytes(indentField));
    // A blank link key links no lines.
    if (withDetail && detail && !trim(key).empty()) {
      const int lineKey = detail->fieldIndex("INDENT");
      auto belongs = [&] { return lineKey >= 0 && !detail->eof() && detail->fieldBytes(lineKey) == key; };
      // A non-positive DTMAX still prints: one line to a page.
      auto linesPerPage = [] {
        const double m = num("CLINEMAX");
        return m > 0 ? m : 1.0;
      };
      detail->seek(Value(key));
      while (belongs()) {
        if (!pageOpen) {
          job->startPage();
          w.select(wdataArea);
          setNum("NPAGE", num("NPAGE") + 1);
          PRINTXT("S");
          pageOpen = true;
        }
        setNum("CLINENO", 0);
        while (num("CLINENO") < linesPerPage() && belongs()) {
          if (!detail->deleted()) {
            setNum("CLINENO", num("CLINENO") + 1);
            setNum("NI", num("NI") + 1);
            PRINTXT("D");
            PRINTXT("I");
          }
          detail->skip(1);
        }
        // Marked lines left at the end of the document open no page.
        while (belongs() && detail->deleted()) detail->skip(1);
        if (belongs() && pageOpen) {
          job->endPage();
          pageOpen = false;
        }
      }
    }
    PRINTXT("F");
    if (pageOpen) job->endPage();
    produced = job->finish();
  }
  output.finished(*job, info, produced);
  table.close();
  w.select(wdataArea);
  // A job that produced nothing (failed or cancelled) is no print.
  if (produced) countPrint(name, wdataArea);
}

}  // namespace

void PRINTXT(std::string_view section) {
  if (!gRun || section.empty()) return;
  gRun->section(upper(section.substr(0, 1))[0]);
}

void PROPRN(std::string_view name, bool withDetail, const PrintValues& more) {
  // A screen's own value of a print-time name survives the printing.
  std::vector<std::string> names(std::begin(kPrintValues), std::end(kPrintValues));
  for (const auto& [n, v] : more) names.push_back(n);
  ScopedVars values(std::move(names));
  const std::string title = th(kDocPrintTitle);
  startValues(title);
  for (const auto& [n, v] : more) vars().set(n, v);
  runGuarded(
      [&] {
        printDocument(std::string(name), withDetail);
        return true;
      },
      false, false, true);
  // The template table is closed by now; the caller's record is current.
  if (WorkArea* wd = areas().find("wdata")) areas().select(wd->number());
}

}  // namespace wb
