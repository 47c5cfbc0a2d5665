// wbsys-admin init: a new installation in one folder: the four folders,
// the settings file pointing at them, every table of the catalog with its
// index files, the running-number records, and one administrator with
// full rights. --demo adds the master data of a small station (with
// purchase orders) and the pictures, sounds and notice file of demo/.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "admin_command.h"
#include "shell/core/installation.h"
#include "shell/core/password_transform.h"
#include "shell/core/settings.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"

namespace wbadmin {
namespace {

namespace fs = std::filesystem;
using wb::th;
using wb::Value;

// This value is both the length limit and the padding width of a stored password.
constexpr std::size_t kMaxPassword = 6;  // what the login dialog takes
constexpr const char* kSettingsName = "TRUCK.INI";

// Where each folder setting points inside the installation folder.
struct FolderLayout {
  const char* global;
  const char* sub;
};
// The four folder globals and their subfolders. The same table drives folder creation, the
// settings file, detection of an existing installation and the summary.
constexpr FolderLayout kLayout[] = {{"CDRV1", "tables"}, {"CDRV2", "data"}, {"CDRV3", "backup"}, {"CDRV4", "work"}};

// ---- password -------------------------------------------------------------

termios gSavedTerm;
// This flag is true only while echo is off, so that restoreEcho acts at most once and does nothing
// if echo was never switched off.
bool gEchoOff = false;

void restoreEcho() {
  if (gEchoOff) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerm);
  gEchoOff = false;
}

// Restores the terminal, then puts back the default action and raises the signal again. The
// process therefore ends as the signal normally would, but not with echo left off.
void onSignal(int sig) {
  restoreEcho();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The prompt goes to stderr, so stdout stays free. The handlers are installed before echo is
// switched off, so Ctrl-C during typing still restores the terminal. A newline is printed because
// the user's Enter was not echoed. End of input fails only after echo has been restored.
std::string askHidden(const std::string& prompt) {
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios t{};
  if (::tcgetattr(STDIN_FILENO, &t) != 0) fail("cannot switch off the terminal's echo");
  gSavedTerm = t;
  t.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ::signal(SIGINT, onSignal);
  ::signal(SIGTERM, onSignal);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) fail("cannot switch off the terminal's echo");
  gEchoOff = true;
  std::string line;
  bool got = static_cast<bool>(std::getline(std::cin, line));
  restoreEcho();
  std::fprintf(stderr, "\n");
  if (!got) fail("no password given");
  return line;
}

// The password as the employee table stores it: upper case, blank-padded
// to 6 characters, transformed.
std::string readPassword(bool fromStdin, const std::string& code) {
  std::string typed;
  if (fromStdin) {
    if (!std::getline(std::cin, typed)) fail("--password-stdin: no password on standard input");
    // A trailing carriage return from a Windows-style line is dropped, so it does not become part
    // of the password.
    if (!typed.empty() && typed.back() == '\r') typed.pop_back();
  } else {
    // Without --password-stdin a terminal is required, and the password is typed twice without
    // echo and compared.
    if (!::isatty(STDIN_FILENO))
      fail(
          "the password is asked on a terminal; to give it from a script, pipe it in with "
          "--password-stdin");
    typed = askHidden("Password for " + wb::toUtf8(code) + " (at most 6 characters): ");
    if (askHidden("Repeat the password: ") != typed) fail("the two passwords differ");
  }
  // All checks run on the code-page text, where each character is one byte. The length limit
  // therefore counts Thai letters one each. A password of only blanks counts as empty.
  auto cp = wb::fromUtf8(typed);
  if (!cp) fail("the password holds characters outside the Thai code page (Windows-874)");
  if (wb::trim(*cp).empty()) fail("the password is empty");
  if (cp->size() > kMaxPassword) fail("the password is longer than 6 characters; the login dialog takes at most 6");
  for (unsigned char c : *cp)
    if (c < 0x20 || c == 0x7F) fail("the password holds a control character");
  // For example "ab1" becomes "AB1   " (upper case, padded with blanks to 6) before ENCRYPT, which
  // matches how the employee table stores it.
  return wb::ENCRYPT(wb::padRight(wb::upper(*cp), kMaxPassword));
}

// ---- records --------------------------------------------------------------

using Row = std::vector<std::pair<const char*, Value>>;

// Appends rows to a catalog table, held exclusively, its index files kept.
void addRows(const std::string& file, const std::vector<Row>& rows) {
  // The table's folder comes from its folder global, so the folder globals must already be set and
  // the table already created. The table is opened exclusively in work area 0 under the alias
  // WB_INIT.
  const wb::TableDef* t = wb::findTable(file);
  const std::string folder = wb::resolveFolder(wb::vars().text(t->folderVar));
  wb::WorkAreas& w = wb::areas();
  w.select(0);
  if (!w.open(folder + t->file, "WB_INIT", wb::OpenMode::Exclusive))
    fail(folder + t->file + ".DBF is in use by another program");
  wb::WorkArea& a = w.cur();
  // Each catalog index is attached before appending, so new rows are indexed. Fields a row does
  // not name stay blank.
  for (const wb::IndexDef& idx : t->indexes) a.orderListAdd(folder + idx.file);
  for (const Row& r : rows) {
    if (!a.appendBlank()) fail("cannot append to " + t->file);
    for (const auto& [name, value] : r) a.setField(name, value);
  }
  // Changes are committed before closing. Each call opens and closes its table on its own, so
  // calls can follow each other in any order.
  w.commitAll();
  w.close("WB_INIT");
}

// T converts a UTF-8 literal to the code page. N wraps a number.
Value T(const char* utf8) { return Value(th(utf8)); }
Value N(double n) { return Value(n); }

// Pairs each running-number code with the name at the same position in kNames. Every counter
// starts at 1.
std::vector<Row> runningNumbers() {
  static const char* kNames[] = {"เลขที่ใบชั่งซื้อ/รับเข้า", "เลขที่ใบชั่งส่งคืนสินค้า", "เลขที่ใบชั่งขาย/ส่งออก", "เลขที่ใบชั่งรับคืนสินค้า",
                                 "เลขที่ใบชั่งรับจ้างชั่ง",  "เลขที่ใบจ่ายเงิน",     "เลขที่ใบรับเงิน",       "เลขที่ใบให้กู้/เบิกล่วงหน้า",
                                 "เลขที่ใบขอกู้/ยืมเงิน",  "เลขที่ใบบันทึกการผลิต"};
  std::vector<Row> rows;
  const auto& codes = wb::runningNumberCodes();
  for (std::size_t i = 0; i < codes.size(); ++i)
    rows.push_back({{"CODE", Value(codes[i])}, {"NAME", T(kNames[i])}, {"CSNO", N(1)}});
  return rows;
}

// ---- demo data ------------------------------------------------------------

struct Party {
  const char *code, *name, *addr1, *addr2, *addr3;
};

// Turns each party into a row with a code, a name and three address lines.
std::vector<Row> parties(std::initializer_list<Party> list) {
  std::vector<Row> rows;
  for (const Party& p : list)
    rows.push_back({{"CODE", Value(p.code)},
                    {"NAME", T(p.name)},
                    {"ADDR1", T(p.addr1)},
                    {"ADDR2", T(p.addr2)},
                    {"ADDR3", T(p.addr3)}});
  return rows;
}

struct Grade {
  const char *code, *name;
  double price, weight;  // deductions per ton: money, kilograms
};

// Turns each grade into a row with a code, a name, a money deduction (PRICE) and a weight
// deduction (WEIGHT).
std::vector<Row> grades(std::initializer_list<Grade> list) {
  std::vector<Row> rows;
  for (const Grade& g : list)
    rows.push_back({{"CODE", Value(g.code)}, {"NAME", T(g.name)}, {"PRICE", N(g.price)}, {"WEIGHT", N(g.weight)}});
  return rows;
}

void addDemoData() {
  addRows("FARMER", parties({
                        {"F001", "นายสมชาย ใจดี", "45 หมู่ 3 ตำบลหนองบัว", "อำเภอเมือง", "จังหวัดนครสวรรค์ 60000"},
                        {"F002", "นางสาวมาลี ศรีสุข", "12 หมู่ 7 ตำบลบางม่วง", "อำเภอเมือง", "จังหวัดนครสวรรค์ 60000"},
                        {"F003", "นายประเสริฐ ทองมา", "88 หมู่ 1 ตำบลท่าตะโก", "อำเภอท่าตะโก", "จังหวัดนครสวรรค์ 60160"},
                        {"F004", "นางบุญเรือน แก้วกาญจนา", "9 หมู่ 5 ตำบลหนองกรด", "อำเภอเมือง", "จังหวัดนครสวรรค์ 60240"},
                        {"F005", "นายวิชัย รุ่งเรือง", "150 หมู่ 2 ตำบลพยุหะ", "อำเภอพยุหะคีรี", "จังหวัดนครสวรรค์ 60130"},
                        {"F006", "นายสมบัติ พูลผล", "33 หมู่ 4 ตำบลโกรกพระ", "อำเภอโกรกพระ", "จังหวัดนครสวรรค์ 60170"},
                    }));
  addRows("COMPANY",
          parties({
              {"C001", "บริษัท ข้าวทองอุตสาหกรรม จำกัด", "99 ถนนพหลโยธิน", "ตำบลปากน้ำโพ อำเภอเมือง", "จังหวัดนครสวรรค์ 60000"},
              {"C002", "โรงสีไฟเจริญผล", "201 หมู่ 8 ตำบลนครสวรรค์ตก", "อำเภอเมือง", "จังหวัดนครสวรรค์ 60000"},
              {"C003", "ห้างหุ้นส่วนจำกัด สยามพืชผล", "17 ถนนสวรรค์วิถี", "ตำบลปากน้ำโพ อำเภอเมือง", "จังหวัดนครสวรรค์ 60000"},
              {"C004", "สหกรณ์การเกษตรบ้านโพธิ์ จำกัด", "5 หมู่ 6 ตำบลบ้านแก่ง", "อำเภอเมือง", "จังหวัดนครสวรรค์ 60000"},
          }));
  // Each unit's RATE is given relative to KG, which has a rate of 1. In the products below, PRICE2
  // equals PRICE1 times the rate of UNIT2: 12.5 × 1000 = 12500 for P001, and 18 × 50 = 900 for
  // P005.
  addRows("UNIT", {
                      {{"CODE", Value("KG")}, {"NAME", T("กิโลกรัม")}, {"RATE", N(1)}},
                      {{"CODE", Value("TON")}, {"NAME", T("ตัน")}, {"RATE", N(1000)}},
                      {{"CODE", Value("KWIAN")}, {"NAME", T("เกวียน")}, {"RATE", N(1000)}},
                      {{"CODE", Value("SACK")}, {"NAME", T("กระสอบ 50 กิโลกรัม")}, {"RATE", N(50)}},
                  });
  addRows("PRODUCT", {
                         {{"CODE", Value("P001")},
                          {"NAME", T("ข้าวเปลือกหอมมะลิ")},
                          {"PRICE1", N(12.5)},
                          {"UNIT1", Value("KG")},
                          {"PRICE2", N(12500)},
                          {"UNIT2", Value("KWIAN")}},
                         {{"CODE", Value("P002")},
                          {"NAME", T("ข้าวเปลือกเจ้า")},
                          {"PRICE1", N(9.8)},
                          {"UNIT1", Value("KG")},
                          {"PRICE2", N(9800)},
                          {"UNIT2", Value("KWIAN")}},
                         {{"CODE", Value("P003")},
                          {"NAME", T("ข้าวโพดเลี้ยงสัตว์")},
                          {"PRICE1", N(8.2)},
                          {"UNIT1", Value("KG")},
                          {"PRICE2", N(8200)},
                          {"UNIT2", Value("TON")}},
                         {{"CODE", Value("P004")},
                          {"NAME", T("มันสำปะหลังสด")},
                          {"PRICE1", N(2.65)},
                          {"UNIT1", Value("KG")},
                          {"PRICE2", N(2650)},
                          {"UNIT2", Value("TON")}},
                         {{"CODE", Value("P005")},
                          {"NAME", T("ข้าวสาร 5%")},
                          {"PRICE1", N(18)},
                          {"UNIT1", Value("KG")},
                          {"PRICE2", N(900)},
                          {"UNIT2", Value("SACK")}},
                     });
  addRows("WHOUSE", {
                        {{"CODE", Value("W01")}, {"NAME", T("โกดัง 1 ข้าวเปลือก")}},
                        {{"CODE", Value("W02")}, {"NAME", T("โกดัง 2 พืชไร่")}},
                        {{"CODE", Value("W03")}, {"NAME", T("ลานตาก")}},
                    });
  addRows(
      "TRUCKDT",
      {
          {{"CODE", Value("70-1234")},
           {"NAME", T("รถบรรทุก 10 ล้อ")},
           {"DRIVER", T("นายสมศักดิ์ ขับดี")},
           {"WEIGHT", N(11500)}},
          {{"CODE", Value("81-5678")}, {"NAME", T("รถบรรทุก 6 ล้อ")}, {"DRIVER", T("นายบุญมี ใจเย็น")}, {"WEIGHT", N(5200)}},
          {{"CODE", Value("72-0909")},
           {"NAME", T("รถพ่วง 18 ล้อ")},
           {"DRIVER", T("นายอำนาจ แข็งแรง")},
           {"WEIGHT", N(15800)}},
          {{"CODE", T("บท-4421")}, {"NAME", T("รถกระบะ")}, {"DRIVER", T("นางสาวจันทร์เพ็ญ ดีงาม")}, {"WEIGHT", N(1800)}},
      });
  addRows("MOISTURE", grades({
                          {"M14", "ความชื้นไม่เกิน 14%", 0, 0},
                          {"M15", "ความชื้น 15%", 100, 15},
                          {"M16", "ความชื้น 16%", 200, 30},
                          {"M18", "ความชื้น 17-18%", 400, 60},
                          {"M20", "ความชื้น 19% ขึ้นไป", 600, 100},
                      }));
  addRows("MIXTURE", grades({
                         {"X0", "ไม่มีสิ่งเจือปน", 0, 0},
                         {"X2", "สิ่งเจือปน 1-2%", 50, 10},
                         {"X5", "สิ่งเจือปน 3-5%", 150, 30},
                         {"X9", "สิ่งเจือปนเกิน 5%", 300, 60},
                     }));
  addRows("QUALITY", grades({
                         {"QA", "เกรด A คุณภาพดี", 0, 0},
                         {"QB", "เกรด B คุณภาพปานกลาง", 100, 0},
                         {"QC", "เกรด C คุณภาพต่ำ", 250, 20},
                     }));
  // Purchase orders of the customers, one of them partly delivered.
  struct PurchaseOrder {
    const char *code, *company, *product;
    int day;
    double price, weight, delivered;
  };
  // Each order's company and product codes refer to rows added above. `day` is the day of the
  // month in the fixed year and month used below.
  static const PurchaseOrder kOrders[] = {
      {"PO-6801", "C001", "P001", 3, 12.5, 10000, 2370},
      {"PO-6802", "C001", "P001", 10, 12.8, 5000, 0},
      {"PO-6803", "C002", "P002", 12, 9.8, 20000, 0},
  };
  std::vector<Row> orders;
  // The money columns are derived from the order's fields. PO-6801 orders 10000 at 12.5, so
  // ORAMOUNT is 125000, and its 2370 already delivered give AMOUNT 29625.
  for (const PurchaseOrder& o : kOrders)
    orders.push_back({{"CODE", Value(o.code)},
                      {"DATE", Value::date(wb::makeDate(2024, 3, o.day))},
                      {"COMPANY", Value(o.company)},
                      {"PRODUCT", Value(o.product)},
                      {"PRICE", N(o.price)},
                      {"ORWEIGHT", N(o.weight)},
                      {"ORAMOUNT", N(o.weight * o.price)},
                      {"WEIGHT", N(o.delivered)},
                      {"AMOUNT", N(o.delivered * o.price)}});
  addRows("ORACC", orders);
  struct Report {
    const char *code, *name;
  };
  static const Report kReports[] = {
      {"COD01", "รายชื่อผู้ขาย"},
      {"COD02", "รายชื่อลูกค้า"},
      {"COD03", "รายการสินค้าและราคา"},
      {"COD05", "รายการคลังสินค้า"},
      {"COD06", "รายการหน่วยนับ"},
      {"COD07", "รายการทะเบียนรถ"},
      {"COD08", "รายการเกรดความชื้น"},
      {"COD09", "รายการเกรดสิ่งเจือปน"},
      {"COD10", "รายการเกรดคุณภาพ"},
      {"TRK01", "รายงานการชั่งซื้อ/รับเข้า"},
      {"TRK02", "รายงานการชั่งส่งคืนสินค้า"},
      {"TRK03", "รายงานการชั่งขาย/ส่งออก"},
      {"TRK04", "รายงานการชั่งรับคืนสินค้า"},
      {"TRK05", "รายงานการรับจ้างชั่ง"},
      {"MON01", "รายงานการจ่ายเงิน"},
      {"MON02", "รายงานการรับเงิน"},
      {"MON03", "รายงานการให้กู้/เบิกล่วงหน้า"},
      {"MON04", "รายงานการขอกู้/ยืมเงิน"},
      {"STK01", "รายงานการผลิต"},
      {"STA01", "รายงานสินค้าคงเหลือ"},
      {"STA02", "รายงานยอดบัญชีผู้ขาย"},
      {"STA03", "รายงานยอดบัญชีลูกค้า"},
      {"STA04", "รายงานใบสั่งซื้อ"},
      {"ACC01", "รายงานเดินบัญชีผู้ขายพร้อมยอดยกมา"},
      {"ACC02", "รายงานเดินบัญชีลูกค้าพร้อมยอดยกมา"},
      {"ACC03", "รายงานบัญชีคุมสินค้าตามคลัง"},
      {"GLR", "รายงานสรุปยอดประจำงวด"},
  };
  std::vector<Row> reports;
  for (const Report& r : kReports) reports.push_back({{"CODE", Value(r.code)}, {"NAME", T(r.name)}});
  addRows("REPLIST", reports);
}

// demo/ of the source tree (this file is tools/admin/cmd_init.cpp), else
// beside or above the program.
fs::path demoFolder() {
  // The source tree is checked first: three levels up from this file's path, then demo. A
  // candidate counts only if it holds library/. After that, folders near the running program are
  // tried, found through /proc/self/exe. An empty path means none was found, and the caller fails.
  std::error_code ec;
  fs::path src = fs::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
  if (fs::is_directory(src / "library", ec)) return src;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (const fs::path& p : {exe / "demo", exe / ".." / "share" / "wbsys" / "demo", exe / ".." / ".." / "demo",
                            exe / ".." / ".." / ".." / "demo"})
    if (fs::is_directory(p / "library", ec)) return p.lexically_normal();
  return {};
}

// library/ and sounds/ as they are; every other file of demo/ (the notice
// file, document templates, report definitions), and the files of
// demo/templates/ and demo/reports/, into the table folder itself.
void copyDemoFiles(const fs::path& demo, const fs::path& tables) {
  // library/ and sounds/ are copied recursively with overwrite. From demo/, templates/ and
  // reports/ only regular files are copied, flattened into the table folder. A file name found in
  // a later folder replaces an earlier one. These calls throw filesystem_error on failure.
  const auto opts = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
  for (const char* sub : {"library", "sounds"})
    if (fs::is_directory(demo / sub)) fs::copy(demo / sub, tables / sub, opts);
  for (const fs::path& dir : {demo, demo / "templates", demo / "reports"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file())
        fs::copy_file(e.path(), tables / e.path().filename(), fs::copy_options::overwrite_existing);
  }
}

// ---- the command ----------------------------------------------------------

bool holdsInstallation(const fs::path& dir) {
  // Detects an installation by a TRUCK.INI in any letter case, or by any .DBF file in one of the
  // four subfolders. Because an error_code is passed, a missing subfolder simply counts as empty.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (wb::equalsNoCase(e.path().filename().string(), kSettingsName)) return true;
  for (const FolderLayout& l : kLayout)
    for (const auto& e : fs::directory_iterator(dir / l.sub, ec))
      if (wb::equalsNoCase(e.path().extension().string(), ".DBF")) return true;
  return false;
}

// Trims the code and puts it in upper case, then requires 1 to 10 code-page characters with no
// control characters. For example " adm " becomes "ADM".
std::string adminCode(const std::string& typed) {
  auto cp = wb::fromUtf8(typed);
  if (!cp) fail("--admin: the code holds characters outside the Thai code page (Windows-874)");
  std::string code = wb::upper(wb::trim(*cp));
  if (code.empty()) fail("--admin: the code is empty");
  if (code.size() > 10) fail("--admin: a user code has at most 10 characters");
  for (unsigned char c : code)
    if (c < 0x20 || c == 0x7F) fail("--admin: the code holds a control character");
  return code;
}

// Every check on the input runs, and the password is read, before anything is written. A refused
// option, folder or password therefore leaves the disk untouched.
int run(const Args& argsIn) {
  Args args = argsIn;
  const bool fromStdin = takeFlag(args, "--password-stdin");
  const bool demo = takeFlag(args, "--demo");
  const bool force = takeFlag(args, "--force");
  const std::string adminTyped = takeOption(args, "--admin");
  // Any option still left after the known ones were taken out is unknown.
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) fail("init: unknown option " + a);
  if (args.size() != 1) fail("init takes one folder: init DIR --admin CODE");
  if (adminTyped.empty()) fail("init: --admin CODE is required (the administrator's user code)");
  const std::string code = adminCode(adminTyped);

  std::error_code ec;
  const fs::path dir = fs::absolute(args[0], ec).lexically_normal();
  // Without --force, an existing installation stops the command before the password is asked.
  if (holdsInstallation(dir) && !force)
    fail(dir.string() + " already holds an installation; --force replaces its tables (all data is lost)");
  fs::path demoDir;
  if (demo) {
    demoDir = demoFolder();
    if (demoDir.empty()) fail("--demo: the folder demo/ of the program was not found");
  }
  const std::string password = readPassword(fromStdin, code);

  try {
    // The folders are created with all their parents. A failure is turned into fail with the
    // system's message.
    for (const FolderLayout& l : kLayout) fs::create_directories(dir / l.sub);
  } catch (const fs::filesystem_error& e) {
    fail(std::string("cannot create the folders: ") + e.what());
  }

  // The settings file is loaded at its new path. Each folder global then gets its absolute folder
  // with a trailing slash, for example DIR/tables/, converted to the code page before SAVEINI
  // writes it.
  wb::initShellStorage();
  const std::string settings = (dir / kSettingsName).string();
  if (!wb::LoadSettings(settings)) fail("cannot write the settings file " + settings);
  for (const FolderLayout& l : kLayout) {
    std::string folder = (dir / l.sub).string() + "/";
    auto cp = wb::fromUtf8(folder);
    if (!cp) fail("the folder " + folder + " has characters that the settings file cannot hold (Windows-874)");
    wb::vars().set(l.global, *cp);
  }
  if (!wb::SAVEINI()) fail("cannot write the settings file " + settings);

  // The tables are created only after the folder globals are set, because each table's folder is
  // read from its folder global. Optional tables are skipped.
  try {
    for (const wb::TableDef& t : wb::catalogTables()) {
      if (t.optional) continue;
      wb::createCatalogTable(t, wb::resolveFolder(wb::vars().text(t.folderVar)));
    }
    // The running numbers and the administrator are written after all tables exist. The
    // administrator row holds the code, a fixed name, the transformed password and a TRUSTEE value
    // of 42 '6' characters.
    addRows("CONSEC", runningNumbers());
    addRows("EMPLOYEE", {{{"CODE", Value(code)},
                          {"NAME", T("ผู้ดูแลระบบ")},
                          {"PASS_W", Value(password)},
                          {"TRUSTEE", Value(std::string(42, '6'))}}});
    // Demo data is added only after the required rows, then the demo files are copied into the
    // tables folder.
    if (demo) {
      addDemoData();
      copyDemoFiles(demoDir, dir / "tables");
    }
  } catch (const wb::RuntimeError& e) {
    fail(wb::toUtf8(e.what()));
  } catch (const fs::filesystem_error& e) {
    fail(std::string("cannot copy the demo files: ") + e.what());
  }

  // Prints where each part of the new installation lies, one line per folder global.
  std::printf("Installation created in %s\n", dir.string().c_str());
  std::printf("  settings file   %s\n", settings.c_str());
  for (const FolderLayout& l : kLayout) std::printf("  %s           %s/\n", l.global, (dir / l.sub).string().c_str());
  std::printf("  administrator   %s (all rights)\n", wb::toUtf8(code).c_str());
  if (demo) std::printf("  demo data       sellers, customers, products, units, trucks, grades, reports\n");
  return 0;
}

// A namespace-scope AdminCommand built from the command's name, usage line, help text and run.
AdminCommand reg("init", "init DIR --admin CODE [--password-stdin] [--demo] [--force]",
                 "Creates a new installation in DIR:\n"
                 "  DIR/TRUCK.INI   the settings file, its [Path] pointing at the folders below\n"
                 "  DIR/tables/     code tables, templates, report definitions (CDRV1)\n"
                 "  DIR/data/       transaction, balance and audit tables (CDRV2)\n"
                 "  DIR/backup/     backups (CDRV3)\n"
                 "  DIR/work/       the workstations' work tables (CDRV4)\n"
                 "with every table of the catalog and its index files, the running numbers\n"
                 "TRK01-TRK05, MON01-MON04 and STK01 (each starting at 000001), and the user\n"
                 "CODE in EMPLOYEE with full rights.\n"
                 "\n"
                 "The password (at most 6 characters, as the login dialog takes it; letters\n"
                 "count in upper case) is asked twice on the terminal without echo. It is never\n"
                 "taken from the command line, where other users could see it.\n"
                 "\n"
                 "  --admin CODE       the administrator's user code (at most 10 characters)\n"
                 "  --password-stdin   read the password from the first line of standard input\n"
                 "  --demo             add the master data of a small station (sellers,\n"
                 "                     customers, products, warehouses, units, trucks, grades,\n"
                 "                     purchase orders, the report list) and copy the pictures,\n"
                 "                     sounds and notice file of demo/ into DIR/tables/\n"
                 "  --force            replace the tables of an existing installation in DIR\n"
                 "                     (their data is lost); other settings are kept",
                 run);

}  // namespace
}  // namespace wbadmin
