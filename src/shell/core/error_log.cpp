/*
 * Builds and writes the text of Error.log and keeps the per-thread stack of call frames it
 * reports. Each CallFrame pushes itself on a thread_local list when constructed and removes itself
 * when destroyed, so the list mirrors the live scopes, outermost first. buildErrorLog gathers the
 * secrets first, then appends the eight sections in a fixed order through Text, which ends every
 * line with CR LF. writeErrorLog tries the current folder, then the CDRV4 work folder.
 */
#include "error_log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/core/paths.h"
#include "shell/core/settings.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// The program's start, as near as a library can see it: static
// initialisation of this file.
const auto kProgramStart = std::chrono::steady_clock::now();

constexpr const char* kNotAvailable = "not available";
constexpr const char* kMasked = "********";

// Live frames of this thread, outermost at the front; frames of other threads never appear in this
// thread's report.
thread_local std::vector<const CallFrame*> tFrames;

class Text {
 public:
  void line(const std::string& s = {}) { out_ += s + "\r\n"; }
  // A heading underlined with '=' of the same byte length, e.g. "System" gets six.
  void title(const std::string& s) {
    line(s);
    line(std::string(s.size(), '='));
  }
  std::string str() const { return out_; }

 private:
  std::string out_;
};

std::string padLeftTo(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}
std::string padRightTo(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
}

// A comma goes before each digit whose count of remaining digits is a multiple of three: 1234567
// gives "1,234,567"; the i > 0 test keeps a leading comma out of "123456".
std::string withThousands(std::uint64_t n) {
  std::string d = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

// A missing or unreadable file yields an empty string, which the callers report as not available.
std::string readWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The value after "key<blanks>:" on the first line that starts with key.
std::string procField(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    // Only lines beginning with key count; the value is whatever follows the first colon, trimmed,
    // e.g. "cpu MHz\t\t: 2400.000" gives "2400.000".
    if (l.rfind(key, 0) != 0) continue;
    auto colon = l.find(':');
    if (colon == std::string::npos) continue;
    return trim(l.substr(colon + 1));
  }
  return {};
}

// ---- secrets ----------------------------------------------------------------

bool isSecretName(std::string_view name) {
  // A name is secret when the store marks it, when its upper-cased form contains PASS anywhere (so
  // "PASSWORD" and "BYPASS" both), or when it is exactly CTRACKKEY in any case.
  std::string u = upper(name);
  return vars().isSecret(name) || u.find("PASS") != std::string::npos || u == "CTRACKKEY";
}

class Secrets {
 public:
  // Collects the trimmed texts of every secret variable and of every flagged parameter of this
  // thread's frames; holds() then masks any other text value that trims to one of them, so a
  // secret passed on as a plain argument is masked too. Empty and non-text values never match.
  Secrets() {
    for (const std::string& n : vars().names())
      if (isSecretName(n)) add(vars().get(n));
    for (const CallFrame* f : tFrames)
      for (const CallParam& p : f->params)
        if (p.secret) add(p.value);
  }
  bool holds(const Value& v) const {
    if (!v.isText()) return false;
    std::string t = trim(v.text());
    return !t.empty() && values_.count(t) > 0;
  }

 private:
  void add(const Value& v) {
    if (!v.isText()) return;
    std::string t = trim(v.text());
    if (!t.empty()) values_.insert(t);
  }
  std::set<std::string> values_;
};

// A value as the variables section shows it: text in double quotes, arrays
// by their length, others as their text.
std::string shownValue(const Value& v) {
  // Arrays show only their length padded to four: a 3-element array gives "Len:    3".
  if (v.isText()) return "\"" + v.text() + "\"";
  if (v.isArray()) return "Len: " + padLeftTo(std::to_string(v.arrayPtr()->size()), 4);
  return v.toDisplay();
}

// ---- sections ---------------------------------------------------------------

std::string elapsedText() {
  // Whole seconds since kProgramStart split into hours, minutes and seconds: 3725 s gives
  // 01:02:05; hours grow past two digits rather than wrap.
  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - kProgramStart).count();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

std::string nowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (!fileSystem().localTime(static_cast<std::int64_t>(t), tm)) return kNotAvailable;
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y, %H:%M:%S", &tm);
  return buf;
}

void application(Text& out, const ErrorInfo& e, const Secrets& secrets) {
  out.title("Application");
  std::string path = programPath();
  out.line("   Path and name: " + (path.empty() ? std::string(kNotAvailable) : path) + " (" +
           std::to_string(sizeof(void*) * 8) + " bits)");
  FileStatus st;
  if (!path.empty() && fileSystem().status(path, st) == 0)
    out.line("   Size: " + padLeftTo(withThousands(st.size), 9) + " bytes");
  else
    out.line(std::string("   Size: ") + kNotAvailable);
  out.line("   Time from start: " + elapsedText());
  out.line("   Error occurred at: " + nowText());
  out.line("   Error description: " + errorMessageLine(e));
  if (!e.args.empty()) {
    out.line("   Args:");
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const Value& v = e.args[i];
      // Arguments are numbered from 1; a text equal to a secret prints as asterisks, others in
      // their display form.
      std::string shown = secrets.holds(v) ? kMasked : v.toDisplay();
      out.line("     [" + padLeftTo(std::to_string(i + 1), 4) + "] = " + std::string(1, v.typeLetter()) + "   " +
               shown);
    }
  }
  out.line();
}

void stackCalls(Text& out, const ErrorInfo& e) {
  out.title("Stack Calls");
  for (const std::string& l : callLines(e)) out.line(l);
  out.line();
}

void systemInfo(Text& out) {
  out.title("System");
  std::string cpu = readWhole("/proc/cpuinfo");
  std::string model = procField(cpu, "model name");
  std::string mhz = procField(cpu, "cpu MHz");
  if (model.empty()) model = kNotAvailable;
  std::string speed = mhz.empty() ? std::string(kNotAvailable)
                                  : std::to_string(static_cast<long>(std::strtod(mhz.c_str(), nullptr) + 0.5));
  out.line("   CPU type: " + model + " " + speed + " Mhz");
  std::string memKb = procField(readWhole("/proc/meminfo"), "MemTotal");
  if (memKb.empty())
    out.line(std::string("   Hardware memory: ") + kNotAvailable);
  else
    out.line("   Hardware memory: " + std::to_string(std::strtoll(memKb.c_str(), nullptr, 10) / 1024 + 1) + " megs");
  out.line();
  out.line(std::string("   Free System resources: ") + kNotAvailable);
  out.line(std::string("        GDI    resources: ") + kNotAvailable);
  out.line(std::string("        User   resources: ") + kNotAvailable);
  out.line();
#ifdef __VERSION__
  out.line(std::string("   Compiler version: C++ ") + __VERSION__);
#else
  out.line(std::string("   Compiler version: ") + kNotAvailable);
#endif
  out.line(std::string("   Windows version: ") + kNotAvailable);
  if (const std::string os = systemDescription(); !os.empty()) out.line("   Operating system: " + os);
  out.line();
  out.line(std::string("   Windows total applications running: ") + kNotAvailable);
  out.line();
}

void variables(Text& out, const Secrets& secrets) {
  out.title("Variables in use");
  out.line("   Procedure     Type   Value");
  out.line("   ==========================");
  // Frames are listed innermost first; a parameter is masked when flagged or when its value equals
  // any secret.
  for (auto it = tFrames.rbegin(); it != tFrames.rend(); ++it) {
    const CallFrame& f = **it;
    out.line(std::string("   ") + f.function);
    int n = 0;
    for (const CallParam& p : f.params) {
      std::string shown = p.secret || secrets.holds(p.value) ? kMasked : shownValue(p.value);
      out.line("     Param " + padLeftTo(std::to_string(++n), 3) + ":    " + std::string(1, p.value.typeLetter()) +
               "    " + shown + (p.name.empty() ? "" : "   (" + p.name + ")"));
    }
  }
  // The process-wide named variables: the settings, the login identity and
  // the screens' buffers, which is what the program's state is made of.
  std::vector<std::string> names = vars().names();
  // Names are sorted ignoring case, so the listing does not depend on the store's order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  out.line("   Named variables");
  for (const std::string& n : names) {
    Value v = vars().get(n);
    std::string shown = isSecretName(n) || secrets.holds(v) ? kMasked : shownValue(v);
    out.line("     Public " + padRightTo(n, 12) + ":    " + std::string(1, v.typeLetter()) + "    " + shown);
  }
  out.line();
}

void linkedRdds(Text& out) {
  out.title("Linked RDDs");
  out.line("   DBFNTX");
  out.line();
}

std::string flag(bool b) { return b ? ".T." : ".F."; }

std::string stem(const std::string& path) {
  // Drops the folder and the last extension and upper-cases the rest: "/data/cust.ntx" gives
  // "CUST"; a path with no slash keeps all of it, since npos + 1 is 0.
  std::string s = path.substr(path.find_last_of('/') + 1);
  auto dot = s.rfind('.');
  if (dot != std::string::npos) s.erase(dot);
  return upper(s);
}

void databases(Text& out) {
  out.title("DataBases in use");
  WorkAreas& w = areas();
  // Areas run from 1 to kMaxAreas; unused ones are skipped and the current one is marked "=>".
  for (int i = 1; i <= WorkAreas::kMaxAreas; ++i) {
    WorkArea& a = w.area(i);
    if (!a.used()) continue;
    out.line();
    out.line(padLeftTo(std::to_string(i), 3) + ": " + (i == w.current() ? "=> " : "   ") + padRightTo(a.alias(), 15) +
             std::string(20, ' ') + "RddName: DBFNTX");
    out.line("     ==============================");
    out.line("     RecNo    RecCount    BOF   EOF");
    std::string count;
    // A record count that throws shows "?", so one failing table does not stop the report.
    try {
      count = std::to_string(a.recordCount());
    } catch (...) {
      count = "?";
    }
    out.line("     " + padLeftTo(std::to_string(a.recno()), 7) + "     " + padLeftTo(count, 7) + "    " +
             flag(a.bof()) + "   " + flag(a.eof()));
    out.line();
    out.line("     Indexes in use " + std::string(23, ' ') + "TagName");
    // Orders are numbered from 1; the controlling one is marked, and each line shows the key
    // expression and the index file's name stem.
    for (int k = 1; k <= a.orderCount(); ++k) {
      Order* o = a.orderAt(k);
      out.line(std::string(8, ' ') + (k == a.order() ? "=> " : "   ") + padRightTo(o->keyText(), 35) + stem(o->path()));
    }
    out.line("     Relations in use");
    out.line(std::string(8, ' ') + kNotAvailable);
  }
  out.line();
}

void classes(Text& out) {
  out.title("Classes in use:");
  out.line(std::string("   ") + kNotAvailable);
  out.line();
}

void memory(Text& out) {
  out.title("Memory Analysis");
  out.line(std::string("      Static variables: ") + kNotAvailable);
  out.line();
  out.line("   Dynamic memory consume:");
  std::uint64_t heap = 0;
  if (heapInUse(heap))
    out.line("      Actual  Value: " + std::to_string(heap) + " bytes");
  else
    out.line(std::string("      Actual  Value: ") + kNotAvailable);
  // VmHWM, the peak resident size, is given in kB and shown here in bytes.
  std::string hwm = procField(readWhole("/proc/self/status"), "VmHWM");
  if (hwm.empty())
    out.line(std::string("      Highest Value: ") + kNotAvailable);
  else
    out.line("      Highest Value: " + std::to_string(std::strtoll(hwm.c_str(), nullptr, 10) * 1024) + " bytes");
}

// Truncates the file; success needs the open, the write and the close all to leave the stream
// good, so a short write returns false.
bool writeTo(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f << text;
  f.close();
  return static_cast<bool>(f);
}

}  // namespace

// Registers itself at the end of this thread's list; copying is deleted, so the stored pointer
// stays this frame's address.
CallFrame::CallFrame(const char* src, const char* fn, int ln, std::vector<CallParam> ps)
    : source(src), function(fn), line(ln), params(std::move(ps)) {
  tFrames.push_back(this);
}

CallFrame::~CallFrame() {
  // Searches from the innermost end and erases that one entry; std::next(it).base() turns the
  // reverse iterator into the forward position of the same element. A frame not found is left
  // alone.
  auto it = std::find(tFrames.rbegin(), tFrames.rend(), this);
  if (it != tFrames.rend()) tFrames.erase(std::next(it).base());
}

std::vector<const CallFrame*> activeCallFrames() {
  return std::vector<const CallFrame*>(tFrames.rbegin(), tFrames.rend());
}

std::vector<std::string> callLines(const ErrorInfo& e) {
  std::vector<std::string> out;
  if (!e.exprText.empty())
    out.push_back("   Called from: expression => " + e.exprText + "(" + std::to_string(e.exprPos) + ")");
  for (auto it = tFrames.rbegin(); it != tFrames.rend(); ++it) {
    std::string src = (*it)->source;
    src = src.substr(src.find_last_of('/') + 1);
    out.push_back("   Called from: " + src + " => " + (*it)->function + "(" + std::to_string((*it)->line) + ")");
  }
  if (out.empty()) out.push_back(std::string("   Called from: ") + kNotAvailable);
  return out;
}

std::string buildErrorLog(const ErrorInfo& e) {
  Secrets secrets;
  Text out;
  application(out, e, secrets);
  stackCalls(out, e);
  systemInfo(out);
  variables(out, secrets);
  linkedRdds(out);
  databases(out);
  classes(out);
  memory(out);
  return out.str();
}

std::string writeErrorLog(const ErrorInfo& e) {
  const std::string text = buildErrorLog(e);
  const std::string here = "Error.log";
  // The current folder wins when writable; the returned path is absolute unless the current folder
  // cannot be read, and then it is just "Error.log".
  if (canWriteFolder(".") && writeTo(here, text)) {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? here : cwd.generic_string() + "/" + here;
  }
  // Otherwise the work folder named by the CDRV4 setting is used; "" comes back when that write
  // fails too.
  std::string work = localFolder(settingText("CDRV4")) + "Error.log";
  if (writeTo(work, text)) return work;
  return {};
}

}  // namespace wb
