// wbsys-admin eval: evaluates an expression text as the program would, so
// that an administrator can try a formula before putting it into the
// settings file or a report definition.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "admin_command.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/value.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"

#include "shell/core/installation.h"
#include "shell/core/settings.h"
#include "shell/core/shell_functions.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/table/work_areas.h"

namespace wbadmin {
namespace {

using wb::Value;

// Converts UTF-8 text from the command line into the Thai code page the program stores. If any
// character has no Windows-874 form, it calls fail with a message that starts with `what`, which
// names the argument.
std::string toWindows874(const std::string& utf8, const std::string& what) {
  auto s = wb::fromUtf8(utf8);
  if (!s) fail(what + " holds characters outside the Thai code page (Windows-874)");
  return *s;
}

// Accepts an ASCII identifier: a letter or underscore, then any mix of letters, digits and
// underscores. For example "_x1" passes, while "1x", "" and any name with Thai letters fail.
bool isName(std::string_view s) {
  if (s.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// Accepts an optional sign, then digits with at most one point. At least one digit is required, so
// "-", "." and "+." fail, while "3.", ".5" and "-12" pass. Exponents and thousands separators are
// refused.
bool isPlainNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// "text" in double quotes, d:dd/mm/yyyy, .T./.F., or a number.
Value parseValue(const std::string& name, const std::string& v) {
  // The size check of at least 2 keeps a lone `"` from counting as both the opening and the
  // closing quote. `""` gives empty text.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
    return Value(toWindows874(v.substr(1, v.size() - 2), "--set " + name));
  // After "d:", a blank date gives the empty date on purpose. Any other text must make CTOD return
  // a non-empty date, so "d:31/02/x" is refused.
  if (v.rfind("d:", 0) == 0) {
    std::string d = v.substr(2);
    if (wb::trim(d).empty()) return Value::date(wb::kEmptyDate);
    wb::Date date = wb::CTOD(d);
    if (date == wb::kEmptyDate) fail("--set " + name + ": not a date dd/mm/yyyy: " + d);
    return Value::date(date);
  }
  // Logicals are matched without regard to case, so ".t." gives true. The number test then uses
  // the original text.
  std::string u = wb::upper(v);
  if (u == ".T." || u == ".F.") return Value(u == ".T.");
  if (isPlainNumber(v)) return Value(wb::textToNumber(v));
  fail("--set " + name + ": '" + v +
       "' is no value; write text in double quotes (NAME='\"text\"'), a date as d:dd/mm/yyyy, "
       "a number, or .T./.F.");
}

// Splits at the first '=', so the value may hold more of them: "A=b=c" gives {"A", "b=c"}. A
// missing '=' or an empty name (a leading '=') fails. An empty value passes through and is judged
// by the caller.
std::pair<std::string, std::string> splitAssignment(const std::string& arg, const char* option) {
  auto eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) fail(std::string(option) + " needs NAME=VALUE, got '" + arg + "'");
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// The program's globals as start-up leaves them, from the installation's
// settings file (read only) or the defaults, and the public functions of
// the shell.
void prepareSettings(const std::string& file) {
  // With a file, the globals come from readInstallationSettings. Without one, each setting key's
  // global gets its default, then two globals are converted from text. CPRNFAC becomes a number,
  // and NFONTRATIO becomes an absolute value of at least 1, so "-2" gives 2 and "0.5" gives 1.
  if (!file.empty()) {
    if (!wb::readInstallationSettings(file))
      fail("--settings: cannot read the settings file " + wb::vars().text("VARFILE"));
  } else {
    for (const auto& k : wb::settingKeys()) wb::vars().set(k.global, wb::settingDefault(k));
    wb::vars().set("CPRNFAC", wb::textToNumber(wb::vars().text("CPRNFAC")));
    wb::vars().set("NFONTRATIO", std::max(1.0, std::fabs(wb::textToNumber(wb::vars().text("NFONTRATIO")))));
  }
  // Shell functions are registered in both cases, so an expression can call them with or without a
  // settings file.
  wb::registerShellFunctions();
}

// A table the screen of a weighing kind opens besides its weighing table.
struct ScreenTable {
  const char* file;
  const char* alias;  // nullptr: the catalog's alias
};

// Opens a catalog table with the tables and relations of the screen that
// works on it (the weighing screens), as the screen does on opening.
void openWithScreen(const wb::TableDef& t) {
  using wb::openCatalogTable;
  // Looks up a catalog table by file name and opens it under `alias`. A nullptr alias is passed as
  // an empty string.
  auto open = [](const char* file, const char* alias) {
    const wb::TableDef* d = wb::findTable(file);
    if (!openCatalogTable(*d, false, alias ? alias : ""))
      fail("--table: cannot open " + std::string(file) + " (see the message above)");
  };
  struct Relation {
    const char* child;
    const char* key;
  };
  std::vector<Relation> relations;
  // The weighing kind comes from the last character of a WDATA name: "WDATA3" gives 3. Other
  // tables give 0, or a value no branch matches, and open without companions.
  int kind = t.file.rfind("WDATA", 0) == 0 ? t.file.back() - '0' : 0;
  if (kind == 1 || kind == 2) {
    for (const char* f : {"FARMER", "EMPLOYEE", "PRODUCT", "WHOUSE", "UNIT", "MOISTURE", "MIXTURE", "TRUCKDT", "STOCK"})
      open(f, nullptr);
    open("APACC", "Account");
    open("AUDIT", nullptr);
    relations = {{"farmer", "COMPANY"},    {"product", "PRODUCT"}, {"whouse", "WHOUSE"},
                 {"moisture", "MOISTURE"}, {"mixture", "MIXTURE"}, {"truckdt", "TRUCK"}};
  } else if (kind == 3 || kind == 4) {
    for (const char* f : {"COMPANY", "EMPLOYEE", "PRODUCT", "WHOUSE", "UNIT", "QUALITY", "TRUCKDT", "STOCK"})
      open(f, nullptr);
    open("ARACC", "Account");
    open("ORACC", "Order");
    open("AUDIT", nullptr);
    relations = {{"company", "COMPANY"},
                 {"product", "PRODUCT"},
                 {"whouse", "WHOUSE"},
                 {"quality", "QUALITY"},
                 {"truckdt", "TRUCK"}};
  } else if (kind == 5) {
    for (const char* f : {"COMPANY", "EMPLOYEE", "STOCK"}) open(f, nullptr);
    open("ARACC", "Account");
    open("AUDIT", nullptr);
    relations = {{"company", "COMPANY"}};
  }
  // The chosen table is opened last so that it is the current work area. The relations are then
  // set on it, each from a child alias to the key expression that leads into that child.
  open(t.file.c_str(), nullptr);
  wb::WorkArea& a = wb::areas().cur();
  for (const Relation& r : relations) a.setRelation(r.child, r.key);
}

// Positions the table on record `n` (the last one in its working order
// when empty) and, for the transaction tables, copies the record into the
// screen's edit buffer: "C" + field name, the party also as CFARMER or
// CCOMPANY as the weighing screens name it.
void positionAndFillBuffer(const wb::TableDef& t, const std::string& recordText) {
  wb::WorkArea& a = wb::areas().cur();
  // The count is read before moving, so that a requested record number can be checked against it.
  const std::uint32_t count = a.recordCount();
  if (recordText.empty()) {
    a.goBottom();
  } else {
    // The record must be a whole positive number: "2.0" and "-1" are refused here, and "0" or
    // anything above the count is refused below. An empty table has count 0, so every number
    // fails.
    if (!isPlainNumber(recordText) || recordText.find('.') != std::string::npos || recordText[0] == '-')
      fail("--record: '" + recordText + "' is no record number");
    unsigned long n = std::stoul(recordText);
    if (n < 1 || n > count)
      fail("--record: " + t.file + " has no record " + recordText + " (it has " + std::to_string(count) + " records)");
    a.goTo(static_cast<std::uint32_t>(n));
  }
  // Only WDATA*, MONEY* and STOCK1 fill the buffer. Each field becomes "C" plus its name, for
  // example TICKET becomes CTICKET. Other tables are only positioned.
  bool transaction = t.file.rfind("WDATA", 0) == 0 || t.file.rfind("MONEY", 0) == 0 || t.file == "STOCK1";
  if (!transaction) return;
  for (std::size_t i = 0; i < a.fields().size(); ++i)
    wb::vars().set("C" + a.fields()[i].name, a.field(static_cast<int>(i)));
  // For kinds 1 and 2 the party is the COMPANY field, which the screen also reads as CFARMER.
  if (t.file == "WDATA1" || t.file == "WDATA2") wb::vars().set("CFARMER", a.field("COMPANY"));
}

// A setting can be found by its key in the file or by its global's name, both compared without
// regard to case. If several rows match, the last one wins. Values are stored as text, except
// CPRNFAC and NFONTRATIO, which are converted the same way prepareSettings converts them.
void applySetting(const std::string& key, const std::string& value) {
  const wb::SettingKey* row = nullptr;
  for (const auto& k : wb::settingKeys())
    if (wb::equalsNoCase(k.key, key) || wb::equalsNoCase(k.global, key)) row = &k;
  if (!row) fail("--setting: no setting is named '" + key + "'");
  std::string text = toWindows874(value, "--setting " + key);
  std::string global = row->global;
  if (global == "CPRNFAC")
    wb::vars().set(global, wb::textToNumber(text));
  else if (global == "NFONTRATIO")
    wb::vars().set(global, std::max(1.0, std::fabs(wb::textToNumber(text))));
  else
    wb::vars().set(global, text);
}

// All options are taken out first, so the one argument left must be the expression. The order of
// steps sets the precedence: defaults or the settings file first, then --setting, then --set, so
// each later step overrides the earlier ones.
int run(const Args& argsIn) {
  Args args = argsIn;
  auto sets = takeRepeated(args, "--set");
  auto settings = takeRepeated(args, "--setting");
  std::string settingsFile = takeOption(args, "--settings");
  std::string table = takeOption(args, "--table");
  std::string record = takeOption(args, "--record");
  if (args.size() != 1) fail("eval takes exactly one expression (quote it for the shell)");
  std::string text = toWindows874(args[0], "the expression");
  if (!record.empty() && table.empty()) fail("--record needs --table NAME");
  // A table needs the installation's folders, so --table without --settings reads ./TRUCK.INI.
  if (!table.empty() && settingsFile.empty()) settingsFile = "TRUCK.INI";
  prepareSettings(settingsFile);
  for (const auto& s : settings) {
    auto [key, value] = splitAssignment(s, "--setting");
    applySetting(key, value);
  }
  for (const auto& s : sets) {
    auto [name, value] = splitAssignment(s, "--set");
    // Names are checked only here. The loop inside the table branch parses the same strings again,
    // and at that point they are known to be valid.
    if (!isName(name)) fail("--set: '" + name + "' is not a variable name");
    wb::vars().set(name, parseValue(name, value));
  }

  try {
    wb::EvalContext plain;  // no tables: every bare name is a variable
    wb::EvalContext* ctx = &plain;
    // Shell storage is prepared, then the tables are opened and the record is chosen. --set is
    // applied a second time because filling the buffer may overwrite C-variables the user gave.
    // The default context lets field and alias names resolve.
    if (!table.empty()) {
      const wb::TableDef* t = wb::findTable(table);
      if (!t) fail("--table: the catalog has no table " + table + " (see 'wbsys-admin tables')");
      wb::initShellStorage();
      openWithScreen(*t);
      positionAndFillBuffer(*t, record);
      for (const auto& s : sets) {  // --set wins over the record's buffer
        auto [name, value] = splitAssignment(s, "--set");
        wb::vars().set(name, parseValue(name, value));
      }
      ctx = &wb::defaultContext();
    }
    // Errors from both compiling and evaluating reach the catch below. The result, or the error
    // message, is converted back to UTF-8 for the terminal.
    Value v = wb::compile(text)->eval(*ctx);
    std::printf("%s\n", wb::toUtf8(v.toDisplay()).c_str());
    return 0;
  } catch (const wb::RuntimeError& e) {
    std::fprintf(stderr, "wbsys-admin: %s\n", wb::toUtf8(e.what()).c_str());
    return 1;
  }
}

// A namespace-scope AdminCommand built from the command's name, usage line, help text and run.
AdminCommand reg("eval",
                 "eval EXPR [--set NAME=VALUE]... [--setting KEY=VALUE]... [--settings FILE]\n"
                 "            [--table NAME [--record N]]",
                 "Evaluates an expression text as the program does and prints the result on one\n"
                 "line: text as it is, numbers without padding, dates as dd/mm/yyyy, logicals as\n"
                 ".T./.F. An error prints its message and exits with status 1.\n"
                 "\n"
                 "  --set NAME=VALUE      defines a variable: \"text\" in double quotes, a number,\n"
                 "                        d:dd/mm/yyyy for a date, .T. or .F.\n"
                 "  --setting KEY=VALUE   sets a setting by its key in the settings file\n"
                 "                        (e.g. Decimal=N) or by its global's name (CDECCOR=N).\n"
                 "  --settings FILE       loads the installation's settings file (only read)\n"
                 "                        instead of the defaults.\n"
                 "  --table NAME          opens that table of the catalog (see 'tables') from the\n"
                 "                        installation of --settings (default ./TRUCK.INI) as\n"
                 "                        its screen does: a weighing table with the screen's\n"
                 "                        code tables and relations (farmer or company, product,\n"
                 "                        whouse, moisture, mixture or quality, truckdt), so\n"
                 "                        wdata->FIELD and farmer->NAME read the record's data.\n"
                 "  --record N            the record to stand on (default: the last one in the\n"
                 "                        table's working order). For weighing, money and\n"
                 "                        production tables the record is also copied into the\n"
                 "                        screen's buffer (CTICKET, CWIN, CFARMER ...), as the\n"
                 "                        screen shows it.\n"
                 "\n"
                 "Without --table no table is open: every name is a variable or a setting.",
                 run);

}  // namespace
}  // namespace wbadmin
