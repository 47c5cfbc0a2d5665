/*
 * Holds the table of setting keys and defaults, and moves values between the settings file and the
 * globals. LoadSettings resolves the file, records it in VARFILE, fills every global from the file
 * or the default, writes missing keys back and converts CPRNFAC and NFONTRATIO to numbers. SAVEINI
 * and saveSettingKeys write selected globals into the file VARFILE names, touching only those
 * keys. settingText and settingIs read a global and fall back to the table default when it is
 * unset.
 */
#include "settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "shell/core/ini_file.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "storage/core/value.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

// The settings the start-up reads, in the order it reads them. The names of
// sections, keys and globals are what the file and the formulas see.
// Rows with `false` are left alone by SAVEINI.
constexpr SettingKey kKeys[] = {
    // [Data]: the company header of documents and reports (placeholders).
    {"Data", "Name", "CHLINE", "บริษัท ตัวอย่างการชั่ง จำกัด", true},
    {"Data", "Address1", "CHADDR1", "เลขที่ 1 หมู่ 1 ถนนตัวอย่าง", true},
    {"Data", "Address2", "CHADDR2", "ตำบลตัวอย่าง อำเภอเมือง", true},
    {"Data", "Address3", "CHADDR3", "จังหวัดตัวอย่าง 10000", true},
    {"Data", "Tax ID", "CHTAXID", "0000000000000", true},
    {"Data", "Branch", "CHBRANCH", "000", true},
    // [Font]: screen font, report fonts 1-3, document fonts 4-6, pens.
    {"Font", "Font0", "CFONT0", "MS Sans Serif", true},
    {"Font", "Width0", "CWIDTH0", "0", true},
    {"Font", "Height0", "CHEIGHT0", "-10", true},
    {"Font", "Font1", "CFONT1", "EucrosiaUPC", true},
    {"Font", "Width1", "CWIDTH1", "0", true},
    {"Font", "Height1", "CHEIGHT1", "-10", true},
    {"Font", "Font2", "CFONT2", "EucrosiaUPC", true},
    {"Font", "Width2", "CWIDTH2", "0", true},
    {"Font", "Height2", "CHEIGHT2", "-10", true},
    {"Font", "Font3", "CFONT3", "EucrosiaUPC", true},
    {"Font", "Width3", "CWIDTH3", "0", true},
    {"Font", "Height3", "CHEIGHT3", "-10", true},
    {"Font", "Font4", "CFONT4", "EucrosiaUPC", true},
    {"Font", "Width4", "CWIDTH4", "8", true},
    {"Font", "Height4", "CHEIGHT4", "30", true},
    {"Font", "Font5", "CFONT5", "EucrosiaUPC", true},
    {"Font", "Width5", "CWIDTH5", "16", true},
    {"Font", "Height5", "CHEIGHT5", "50", true},
    {"Font", "Font6", "CFONT6", "EucrosiaUPC", true},
    {"Font", "Width6", "CWIDTH6", "24", true},
    {"Font", "Height6", "CHEIGHT6", "80", true},
    {"Font", "Pen1", "CPEN1", "1", true},
    {"Font", "Pen2", "CPEN2", "3", true},
    {"Font", "Pen3", "CPEN3", "6", true},
    {"Font", "Ratio", "NFONTRATIO", "1", false},
    // [Path]: the four folders (see paths.h for the drive-letter defaults).
    {"Path", "Table", "CDRV1", "C:\\WBSYS\\", true},
    {"Path", "Exe", "CDRV2", "C:\\WBSYS\\", true},
    {"Path", "BackUp", "CDRV3", "A:\\", true},
    {"Path", "Work", "CDRV4", "C:\\WBSYS\\", true},
    // [Comm]: the indicator ports and the idle port/card settings.
    {"Comm", "Port#1", "CCPORT1", "09600,E,7,1,002,005,005", true},
    {"Comm", "Port#2", "CCPORT2", "09600,E,7,1,002,005,005", true},
    {"Comm", "Port#3", "CCPORT3", "09600,E,7,1,002,005,005", true},
    {"Comm", "Port#4", "CCPORT4", "09600,E,7,1,002,005,005", true},
    {"Comm", "Default", "CCPORT", "1", true},
    {"Comm", "W.Read", "CWREAD", "1", false},
    {"Comm", "Minus", "CMINUS", "0", false},
    {"Comm", "Stable", "CSTABLE", "3", false},
    {"Comm", "Timer", "NINTERV", "300", false},
    {"Comm", "StatBit", "CTLDST", "3", false},
    {"Comm", "Zero", "CZEROW", "0", false},
    {"Comm", "Feed", "CPLENGHT", "5", true},
    {"Comm", "Modem", "TMPORT", "COM2:9600,N,8,1", true},
    {"Comm", "Connect", "TPORT", "COM2:9600,N,8,1", true},
    {"Comm", "I/O", "CIOADDR", "640", true},
    {"Comm", "Out#1", "CIOADD1", "002", true},
    {"Comm", "Out#2", "CIOADD2", "001", true},
    {"Comm", "Reset", "CIOADD3", "000", true},
    {"Comm", "Mode", "CIOADD4", "130", true},
    {"Comm", "LPT", "CPPORT", "111", true},
    // The serial devices behind COM1 ... COM4 on this system.
    {"Comm", "Device1", "CDEVICE1", "/dev/ttyS0", true},
    {"Comm", "Device2", "CDEVICE2", "/dev/ttyS1", true},
    {"Comm", "Device3", "CDEVICE3", "/dev/ttyS2", true},
    {"Comm", "Device4", "CDEVICE4", "/dev/ttyS3", true},
    // [Misc]
    {"Misc", "Sound", "CSYSSOUND", "Y", true},
    {"Misc", "PageL", "CPAGEL", "60", true},
    {"Misc", "Audit", "CAUDITR", "N", true},
    {"Misc", "Printer", "CPRINTER", "Y", true},
    {"Misc", "Factor", "CPRNFAC", "2.0", true},
    {"Misc", "Order", "CORCTRL", "0", false},
    {"Misc", "Track", "CTRACK", "0", false},
    // The manual-weight access code "Track" is compared with; kept out of
    // the settings dialog's rewrite like "Track" itself.
    {"Misc", "TrackKey", "CTRACKKEY", "7261", false},
    // Programs the main window starts (run directly, never through a shell).
    {"Misc", "Calculator", "CCALCULATOR", nullptr, true},
    {"Misc", "Editor", "CEDITOR", nullptr, true},
    // [Calc]
    {"Calc", "Decimal", "CDECCOR", "Y", true},
    {"Calc", "Payment", "CPAYCASE", "1", false},
};

// Returns the bare name, not the full path. Candidates are tried in order, each against every
// absolute folder in PATH, so an earlier candidate wins even when it sits in a later folder. When
// none is found, the first candidate is returned anyway.
std::string firstProgramOnPath(std::initializer_list<const char*> candidates) {
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  for (const char* name : candidates) {
    std::size_t start = 0;
    // Testing start <= size lets an entry after the last ':' be seen; start = end + 1 past the end
    // stops the loop.
    while (start <= path.size()) {
      std::size_t end = path.find(':', start);
      if (end == std::string::npos) end = path.size();
      std::string_view dir = std::string_view(path).substr(start, end - start);
      // Only absolute folders: an empty or relative PATH entry would pick a
      // program out of whatever folder the station was started in.
      if (dir.starts_with('/')) {
        std::string file = std::string(dir) + "/" + name;
        if (canRun(file)) return name;
      }
      start = end + 1;
    }
  }
  return *candidates.begin();
}

std::string numberSettingText(double n) {
  std::string s = numberToPlainText(n);
  // Whole numbers gain ".0", so 2 is stored as "2.0". A text with a dot, an exponent or an 'n' is
  // left as it is.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string valueSettingText(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return numberSettingText(v.number());
  // Values that are neither text nor number are written in their display form.
  return v.toDisplay();
}

std::string currentSettingsFile() {
  std::string f = vars().text("VARFILE");
  // Before any file is loaded, the default path is resolved as start-up would resolve it.
  return f.empty() ? resolveSettingsPath(kDefaultSettingsPath) : f;
}

}  // namespace

// The span covers the whole table in its declared order, the order in which LoadSettings reads and
// adds keys.
std::span<const SettingKey> settingKeys() { return kKeys; }

// Names are compared without regard to case and the first row wins; nullptr means no row names the
// global.
const SettingKey* findSettingKey(std::string_view global) {
  for (const SettingKey& k : kKeys) {
    if (equalsNoCase(k.global, global)) return &k;
  }
  return nullptr;
}

std::string settingDefault(const SettingKey& k) {
  // Rows with no default text fall through to the program search. The Calculator key is picked by
  // name, and every other such row gets the editor.
  if (k.defaultUtf8) return th(k.defaultUtf8);
  if (equalsNoCase(k.key, "Calculator")) {
    // The PATH search runs once per process; the static keeps the first answer even if PATH
    // changes later.
    static const std::string calc =
        firstProgramOnPath({"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"});
    return calc;
  }
  static const std::string editor =
      firstProgramOnPath({"gnome-text-editor", "gedit", "kate", "mousepad", "pluma", "xed", "leafpad", "xedit"});
  return editor;
}

std::string resolveSettingsPath(std::string_view typed) {
  // "C:\WB\truck" becomes "C:/WB/truck.ini". ".ini" is added only when the last component has no
  // dot, so "settings.cfg" stays as it is.
  std::string s(typed.empty() ? kDefaultSettingsPath : typed);
  std::replace(s.begin(), s.end(), '\\', '/');
  std::size_t slash = s.rfind('/');
  std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
  if (name.find('.') == std::string::npos) s += ".ini";

  std::error_code ec;
  // Made absolute so that VARFILE and settingsFolder do not depend on the current directory. On
  // error the path is kept as typed.
  fs::path p = fs::absolute(fs::path(s), ec).lexically_normal();
  if (ec) p = fs::path(s);
  if (!fs::exists(p, ec)) {
    // A file copied from Windows keeps its letter case ("truck.ini").
    fs::path dir = p.parent_path();
    std::string want = p.filename().string();
    std::string found;
    // The byte-wise smallest case-insensitive match is taken. When there is none, the non-existing
    // path is returned and loading finds an empty document.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string entry = it->path().filename().string();
      if (equalsNoCase(entry, want) && (found.empty() || entry < found)) found = entry;
    }
    if (!found.empty()) p = dir / found;
  }
  return p.string();
}

bool LoadSettings(std::string_view path) {
  const std::string file = resolveSettingsPath(path);
  vars().set("VARFILE", file);

  std::error_code ec;
  // Existence is checked separately so that a file that fails to load can be told apart from a
  // missing one.
  const bool existed = fs::exists(file, ec);
  IniFile ini;
  const bool readable = ini.load(file);

  bool changed = false;
  for (const SettingKey& k : kKeys) {
    // The default is computed for every key, even when the file has one, so the one-time program
    // search also runs here.
    const std::string def = settingDefault(k);
    std::optional<std::string> v = ini.get(k.section, k.key);
    if (!v) {
      // Missing keys go into the in-memory document, so a first start writes a complete file.
      changed |= ini.set(k.section, k.key, def);
      v = def;
    }
    vars().set(k.global, *v);
  }

  // ok stays true when no key was missing, so a complete file is not rewritten by this function.
  bool ok = true;
  // A file that exists but cannot be read (no permission, far too large)
  // is not replaced by the defaults: its content is not ours to drop.
  if (changed) ok = (readable || !existed) && ini.save(file);

  // NFONTRATIO is made positive and at least 1: "-0.5" becomes 1 and "-2" becomes 2.
  vars().set("CPRNFAC", textToNumber(vars().text("CPRNFAC")));
  vars().set("NFONTRATIO", std::max(1.0, std::fabs(textToNumber(vars().text("NFONTRATIO")))));

  // If the file still does not exist because the save was skipped or failed, SAVEINI tries once
  // more, and ok then needs both to succeed.
  if (!fs::exists(file, ec)) ok = SAVEINI() && ok;
  return ok;
}

bool saveSettingKeys(const std::function<bool(const SettingKey&)>& which) {
  const std::string file = currentSettingsFile();
  std::error_code ec;
  const bool existed = fs::exists(file, ec);
  IniFile ini;
  // A missing file is allowed: ini starts empty and is written from scratch.
  if (!ini.load(file) && existed) return false;  // never clobber what we could not read

  // A missing file counts as changed, so it is created even when no selected global is set.
  bool changed = !existed;
  for (const SettingKey& k : kKeys) {
    if (!which(k)) continue;
    const Value* v = vars().find(k.global);
    // Unset or nil globals leave their key in the file as it was.
    if (!v || v->isNil()) continue;
    changed |= ini.set(k.section, k.key, valueSettingText(*v));
  }
  // Nothing is written when every value already matches; the result is then true.
  return !changed || ini.save(file);
}

bool SAVEINI() {
  // Rows marked false, such as Ratio, Track and TrackKey, are never written by SAVEINI.
  return saveSettingKeys([](const SettingKey& k) { return k.savedBySaveini; });
}

std::string ReadScreenKey(std::string_view section, std::string_view key, std::string_view def) {
  IniFile ini;
  // The file is reread on every call. A failed load leaves ini empty, so def is returned.
  ini.load(currentSettingsFile());
  std::optional<std::string> v = ini.get(section, key);
  return v ? *v : std::string(def);
}

std::string settingText(std::string_view global) {
  // A set global wins, with numbers formatted as the file stores them (2 gives "2.0"). Otherwise
  // the table default is used, or "" for a name the table lacks.
  if (const Value* v = vars().find(global); v && !v->isNil()) return valueSettingText(*v);
  const SettingKey* k = findSettingKey(global);
  return k ? settingDefault(*k) : std::string();
}

bool beginsWith(std::string_view value, std::string_view prefix) { return value.starts_with(prefix); }

// A value shorter than the prefix never matches; otherwise the leading part is compared without
// regard to case.
bool beginsWithNoCase(std::string_view value, std::string_view prefix) {
  return value.size() >= prefix.size() && equalsNoCase(value.substr(0, prefix.size()), prefix);
}

bool settingIs(std::string_view global, std::string_view prefix) {
  // A text global is checked as stored. A number, nil or absent global goes through settingText,
  // so an unset CDECCOR is tested against its table default.
  if (const Value* v = vars().find(global); v && v->isText()) return beginsWith(v->text(), prefix);
  return beginsWith(settingText(global), prefix);
}

}  // namespace wb
