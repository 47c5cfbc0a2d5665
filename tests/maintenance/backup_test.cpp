// Backup, purge and restore over three months of weighings, payments with
// their lines and production: the round trip, the cases of the purge and
// the restore, backup names, the employee table, and kills at every change
// of a purge and of a code restore.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "ledger/transaction.h"
#include "maintenance/backup.h"
#include "maintenance/progress.h"
#include "maintenance/purge.h"
#include "maintenance/restore.h"
#include "maintenance_fixture.h"
#include "storage/core/file_system.h"
#include "storage/table/dbf_table.h"
#include "support/faulty_file_system.h"
#include "support/files.h"
#include "support/manual_weight.h"
#include "weightlog/weight_log.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using maintenance_test::MaintenanceTest;
using maintenance_test::Row;

// Every date is in 2024; day(2, 29) exists because 2024 is a leap year.
Date day(int month, int d) { return makeDate(2024, month, d); }
const DateRange kFebruary{day(2, 1), day(2, 29)};

// Pads with leading zeros to six digits for numbers below 1000000: six(42) gives "000042".
std::string six(int n) {
  std::string s = std::to_string(n);
  return std::string(6 - s.size(), '0') + s;
}

// Shares one RecordingMaintenanceProgress per test, installed by `shown` for the fixture's
// lifetime, so every step title and caption a maintenance call reports can be checked.
class Backup : public MaintenanceTest {
 protected:
  // Weighings of every kind, payments with lines and production over
  // January to March; every fifth marked deleted.
  void threeMonths() {
    // n runs on across all five tables, so tickets never repeat: WDATA1 gets 000001 to 000009 and
    // WDATA5 000037 to 000045. n % 5 == 0 marks 000005, 000010 and every fifth after.
    int n = 0;
    for (int k = 1; k <= 5; ++k) {
      std::vector<Row> rows;
      for (int m = 1; m <= 3; ++m)
        for (int d : {1, 15, 28}) {
          ++n;
          rows.push_back(weighing(six(n), day(m, d), n % 5 == 0));
        }
      addRecords("WDATA" + std::to_string(k), rows);
    }
    // The payments continue from n = 46: six dates give tickets 000046 to 000051. Only 000048 (n %
    // 4 == 0) is marked, with both of its lines. Each payment has two lines, one production record
    // and one production line, all sharing its INDENT.
    std::vector<Row> money, lines, production, plines;
    for (int m = 1; m <= 3; ++m)
      for (int d : {2, 20}) {
        const std::string t = six(++n), indent = "IND" + t;
        const bool marked = n % 4 == 0;
        money.push_back({{"TICKET", Value(t)},
                         {"DATE", Value::date(day(m, d))},
                         {"COMPANY", Value("F001")},
                         {"INDENT", Value(indent)},
                         {"AMOUNT", Value(50.0)},
                         {"*DELETED", Value(marked)}});
        for (int l = 1; l <= 2; ++l)
          lines.push_back({{"INDENT", Value(indent)},
                           {"RECORD", Value(t + "-" + std::to_string(l))},
                           {"DOC_DATE", Value::date(day(m, d))},
                           {"TICKET", Value(t)},
                           {"AMOUNT", Value(25.0)},
                           {"*DELETED", Value(marked)}});
        production.push_back({{"TICKET", Value(t)}, {"DATE", Value::date(day(m, d))}, {"INDENT", Value(indent)}});
        plines.push_back({{"INDENT", Value(indent)},
                          {"RECORD", Value(t + "-1")},
                          {"DOC_DATE", Value::date(day(m, d))},
                          {"CODE", Value("P001")},
                          {"QTY", Value(3.0)}});
      }
    addRecords("MONEY1", money);
    addRecords("DETAIL1", lines);
    addRecords("STOCK1", production);
    addRecords("DETAIL3", plines);
    // These balances are compared byte for byte after the backup and after the restore.
    addRecords("STOCK", {{{"CODE", Value("P001")}, {"WHOUSE", Value("W01")}, {"BALANCE", Value(1234.5)}}});
    addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(-300.0)}}});
  }

  // The records of every transaction table, one line each, sorted: what
  // a restore gives back does not keep the record order.
  std::vector<std::string> all() {
    std::vector<std::string> out;
    for (const TransactionTable& t : transactionTables()) {
      std::string d = dump(t.table);
      // Splits the dump at its newlines and prefixes each line with its table's name, so identical
      // records from two tables stay apart.
      for (std::size_t at = 0; at < d.size();) {
        const std::size_t end = d.find('\n', at);
        out.push_back(std::string(t.table) + ":" + d.substr(at, end - at));
        at = end + 1;
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Looks for ";DAYIN=", ";DATE=" or ";DOC_DATE=" and compares the eight characters after the
  // two-digit day. For ";DATE=15/02/2024" the compare starts at at + 5 + 1 + 2 (the field text,
  // the ';', the day) and finds "/02/2024".
  static bool inFebruary(const std::string& line) {
    for (const char* f : {"DAYIN=", "DATE=", "DOC_DATE="}) {
      const std::size_t at = line.find(std::string(";") + f);
      if (at != std::string::npos && line.compare(at + std::strlen(f) + 1 + 2, 8, "/02/2024") == 0) return true;
    }
    return false;
  }
  std::string backupPath(const std::string& name) { return root_ + "/backup/" + name; }
  // Sums the record counts of all steps; results writes each step's result as its integer value,
  // so a search for "=1" finds a step with that value.
  static std::uint64_t total(const std::vector<StepOutcome>& steps) {
    std::uint64_t n = 0;
    for (const StepOutcome& s : steps) n += s.count;
    return n;
  }
  static std::string results(const std::vector<StepOutcome>& steps) {
    std::string out;
    for (const StepOutcome& s : steps) out += s.table + "=" + std::to_string(static_cast<int>(s.result)) + " ";
    return out;
  }

  RecordingMaintenanceProgress progress;
  ScopedMaintenanceProgress shown{progress};
};

TEST_F(Backup, BackUpPurgeAndRestoreAMonthGivesBackAllButItsDeletedRecords) {
  threeMonths();
  const std::vector<std::string> start = all();
  std::vector<std::string> balances;
  for (const char* b : {"STOCK.DBF", "APACC.DBF", "ARACC.DBF", "ORACC.DBF"})
    balances.push_back(test::readFile(dataFile(b)));

  // Seventeen steps: the thirteen transaction tables first, then the four balance files read
  // above, copied whole.
  const auto backup = backupTransactions("N", kFebruary);
  ASSERT_EQ(backup.size(), 17u);
  for (const StepOutcome& s : backup) EXPECT_EQ(s.result, StepResult::Done) << s.table;
  // The thirteen tables as N1 ... ND, with only February's records not marked.
  for (const TransactionTable& t : transactionTables()) {
    auto b = DbfTable::open(backupFile("N", t.suffix), OpenMode::ReadOnly);
    ASSERT_TRUE(b) << t.table;
    std::string rec;
    // Records are numbered from 1; a first byte of '*' is the deletion mark, so the loop checks
    // that no backed-up record is marked.
    for (std::uint32_t r = 1; r <= b->recordCount(); ++r) {
      ASSERT_TRUE(b->readRecord(r, rec));
      EXPECT_NE(rec[0], '*') << t.table;
    }
  }
  // WDATA1's February weighings are 000004 to 000006; 000005 is marked, so two are copied.
  EXPECT_EQ(backup[0].count, 2u) << "WDATA1: three in February, one of them marked";
  EXPECT_EQ(test::readFile(backupPath("STOCK.DBF")), balances[0]);
  EXPECT_EQ(progress.steps.size(), 17u);
  EXPECT_EQ(toUtf8(progress.steps[0].title), kTitleBackupTransactions);
  EXPECT_EQ(toUtf8(progress.steps[0].caption), "ข้อมูลการชั่งรับเข้า");
  EXPECT_TRUE(progress.steps[0].ended);

  const auto purge = purgeTransactions(kFebruary, false);
  // No step may report the result whose integer value is 1.
  EXPECT_EQ(results(purge).find("=1"), std::string::npos) << results(purge);
  // The purge leaves no February line in any transaction table, marked or not.
  for (const std::string& line : all()) EXPECT_FALSE(inFebruary(line)) << line;

  const auto restore = restoreTransactions("N");
  std::vector<std::string> want;
  // The expected tables are the starting ones minus the marked February records: the backup left
  // those out and the purge removed them.
  for (const std::string& line : start)
    if (!(inFebruary(line) && line.find("*DELETED=.T.") != std::string::npos)) want.push_back(line);
  EXPECT_EQ(all(), want);
  std::vector<std::string> after;
  for (const char* b : {"STOCK.DBF", "APACC.DBF", "ARACC.DBF", "ORACC.DBF"})
    after.push_back(test::readFile(dataFile(b)));
  EXPECT_EQ(after, balances) << "nothing here moves a balance";
  for (const TransactionTable& t : transactionTables()) EXPECT_EQ(problems(t.table), "") << t.table;

  // Every backed-up record is now found live, so a second restore adds nothing and changes
  // nothing.
  const auto again = restoreTransactions("N");
  EXPECT_EQ(total(again), 0u) << "a second restore adds nothing";
  EXPECT_EQ(all(), want);
}

TEST_F(Backup, AnEmptyRangeStillWritesThirteenFilesAndASecondBackupAsksBeforeEachFile) {
  threeMonths();
  // A range in 2000 matches nothing, yet each of the thirteen backup files is still created, with
  // zero records.
  const auto first = backupTransactions("E", {makeDate(2000, 1, 1), makeDate(2000, 12, 31)});
  for (const TransactionTable& t : transactionTables()) {
    auto b = DbfTable::open(backupFile("E", t.suffix), OpenMode::ReadOnly);
    ASSERT_TRUE(b) << t.table;
    EXPECT_EQ(b->recordCount(), 0u) << t.table;
  }
  const std::string n1 = test::readFile(backupFile("E", '1'));
  said.messages.clear();
  const auto second = backupTransactions("E", kFebruary);  // every question answered No
  // One question per file, seventeen in all, each of kind NoYes; since no answers are set, each
  // step is Declined and N1 keeps its bytes.
  ASSERT_EQ(said.messages.size(), 17u);
  EXPECT_EQ(toUtf8(said.messages[0].text), "เขียนทับแฟ้ม " + backupFile("E", '1') + " ?");
  EXPECT_EQ(said.messages[0].kind, MessageKind::NoYes);
  for (const StepOutcome& s : second) EXPECT_EQ(s.result, StepResult::Declined) << s.table;
  EXPECT_EQ(test::readFile(backupFile("E", '1')), n1);
}

// A station's weight log goes whole into the backup folder after the
// balance tables; the next backup asks before replacing the copy.
TEST_F(Backup, TheWeightLogGoesWithTheTransactions) {
  threeMonths();
  // Each call appends a manual entry dated 20240215 to the data folder's weight log and must
  // succeed.
  auto logWeight = [&](const char* ticket) {
    WeightEntry e = test::manualWeight("20240215", ticket, "IN", "9000");
    ASSERT_TRUE(appendWeightEntry(dataFile(kWeightLogName), e).ok());
  };
  logWeight("000001");
  logWeight("000002");

  const auto backup = backupTransactions("L", kFebruary);
  // The log adds an eighteenth step, the last, whose count is the log's two entries.
  ASSERT_EQ(backup.size(), 18u);
  EXPECT_EQ(backup.back().table, kWeightLogName);
  EXPECT_EQ(backup.back().result, StepResult::Done);
  EXPECT_EQ(backup.back().count, 2u);
  EXPECT_EQ(toUtf8(progress.steps.back().caption), kCaptionWeightLog);
  const std::string copied = test::readFile(backupPath(kWeightLogName));
  EXPECT_EQ(copied, test::readFile(dataFile(kWeightLogName)));

  // A third entry makes the live log differ from the copy, so finding the copy unchanged shows the
  // declined step left it alone.
  logWeight("000003");
  said.messages.clear();
  const auto again = backupTransactions("L", kFebruary);  // every question answered No
  EXPECT_EQ(again.back().result, StepResult::Declined);
  ASSERT_FALSE(said.messages.empty());
  EXPECT_EQ(toUtf8(said.messages.back().text), "เขียนทับแฟ้ม " + backupPath(kWeightLogName) + " ?");
  EXPECT_EQ(test::readFile(backupPath(kWeightLogName)), copied);
}

TEST_F(Backup, NamesThatCannotNameABackup) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"N", true},     {"MAR2024", true}, {"a1", true},    {"A.B", false}, {"A/B", false},
               {"APAC", false}, {"ARAC", false},   {"ORAC", false}, {"", false},    {"ABCDEFGH", false},
               {"ก", false},    {"..", false},     {"A B", false}};
  // The cases bound the rule: seven characters pass while eight fail, and a dot, slash, blank,
  // '..', a Thai letter, the empty name and the names APAC, ARAC and ORAC are all refused.
  for (const auto& c : cases) EXPECT_EQ(backupNameProblem(th(c.name)).empty(), c.ok) << c.name;
}

// One weighing for the purge test: stat, account, drcr and clear go into its STAT, ACCOUNT, DRCR
// and CLEAR fields, and stays is whether it must survive.
struct PurgeCase {
  const char* what;
  const char* ticket;
  Date dayin;
  bool marked;
  const char* stat;
  const char* account;
  double drcr, clear;
  bool stays;
};

TEST_F(Backup, ThePurgeRemovesExactlyTheRecordsOfItsRange) {
  // The range is 10 to 20 February, both days included. Five records go: the first and last days,
  // marked inside, marked waiting, and the settled item whose DRCR equals CLEAR. Inside the range,
  // the waiting weighing and the open item (DRCR 100, CLEAR 40) stay and are counted as kept;
  // those outside the range or with no date stay too.
  const PurgeCase cases[] = {
      {"the day before", "000001", day(2, 9), false, "2", "1", 0, 0, true},
      {"the first day", "000002", day(2, 10), false, "2", "1", 0, 0, false},
      {"the last day", "000003", day(2, 20), false, "2", "1", 0, 0, false},
      {"the day after", "000004", day(2, 21), false, "2", "1", 0, 0, true},
      {"marked inside", "000005", day(2, 15), true, "2", "1", 0, 0, false},
      {"marked outside", "000006", day(1, 15), true, "2", "1", 0, 0, true},
      {"waiting", "000007", day(2, 15), false, "1", " ", 0, 0, true},
      {"open item", "000008", day(2, 15), false, "2", " ", 100, 40, true},
      {"marked waiting", "000009", day(2, 15), true, "1", " ", 0, 0, false},
      {"settled item", "000010", day(2, 15), false, "2", " ", 100, 100, false},
      {"no date", "000011", kEmptyDate, false, "2", "1", 0, 0, true},
  };
  std::vector<Row> rows;
  for (const PurgeCase& c : cases) {
    Row r = weighing(c.ticket, c.dayin, c.marked, c.stat);
    r["ACCOUNT"] = Value(c.account);
    r["DRCR"] = Value(c.drcr);
    r["CLEAR"] = Value(c.clear);
    rows.push_back(r);
  }
  addRecords("WDATA1", rows);
  // Table 0 is WDATA1, the table the rows were added to.
  const StepOutcome o = DELLOOP(transactionTables()[0], {day(2, 10), day(2, 20)}, false);
  EXPECT_EQ(o.result, StepResult::Done);
  EXPECT_EQ(o.count, 5u);
  EXPECT_EQ(o.kept, 2u);
  std::map<std::string, bool> left;  // ticket -> marked
  // Maps each remaining ticket to its mark, so a survivor's mark can be checked as well as its
  // presence.
  for (const Row& r : records("WDATA1")) left[r.at("TICKET").text()] = r.at("*DELETED").logical();
  for (const PurgeCase& c : cases) {
    EXPECT_EQ(left.count(c.ticket) == 1, c.stays) << c.what;
    if (!c.stays) continue;
    EXPECT_EQ(left[c.ticket], c.marked) << c.what << ": the mark is kept as it was";
  }
  EXPECT_EQ(problems("WDATA1"), "");
}

TEST_F(Backup, APurgeAsksPerTableAndSkipsATableHeldElsewhere) {
  threeMonths();
  auto other = DbfTable::open(dataFile("WDATA2.DBF"), OpenMode::Shared);
  // Answers run out after three, and later questions are answered No. WDATA2 is answered yes but
  // is held shared above, so it cannot be opened.
  said.answers = {true, true, false};  // WDATA1, WDATA2 yes; WDATA3 no; the rest No too
  const auto steps = purgeTransactions(kFebruary);
  EXPECT_EQ(steps[0].result, StepResult::Done);
  EXPECT_EQ(steps[1].result, StepResult::CannotOpen);
  EXPECT_EQ(steps[2].result, StepResult::Declined);
  // The question is a fixed prefix joined directly to the table's step caption, the same caption
  // checked for WDATA1 in the round-trip test.
  EXPECT_EQ(toUtf8(said.messages[0].text), "ลบข้อมูลข้อมูลการชั่งรับเข้า");
  EXPECT_EQ(toUtf8(said.messages[0].title), "  คุณยืนยันการสั่งลบข้อมูล !");
  bool told = false;
  for (const auto& m : said.messages)
    told = told || (m.kind == MessageKind::Alert && toUtf8(m.text).find("ไม่สามารถเปิดแฟ้ม ") == 0 &&
                    toUtf8(m.title) == "  ส่วนการลบข้อมูล");
  EXPECT_TRUE(told);
  bool stock1 = false;
  // STOCK1 still gets its own question, answered No.
  for (const auto& m : said.messages) stock1 = stock1 || toUtf8(m.text) == "ลบข้อมูลข้อมูลการปรับปรุง";
  EXPECT_TRUE(stock1) << "STOCK1's question";
}

// The restore's cases, each a live record against the backup's.
TEST_F(Backup, TheRestoreAddsOnlyWhatNeitherKeyNorNumberFinds) {
  // All five tickets fall in February, so the backup holds them and the purge removes them before
  // the live records below are added.
  addRecords("WDATA1", {weighing("000001", day(2, 1)), weighing("000002", day(2, 2)), weighing("000003", day(2, 3)),
                        weighing("000004", day(2, 4)), weighing("000050", day(2, 5))});
  backupTransactions("R", kFebruary);
  purgeTransactions(kFebruary, false);
  Row edited = weighing("000002", day(3, 9));  // its DAYIN edited after the backup
  Row reused = weighing("000003", day(3, 10));
  reused["TRUCK"] = Value("OTHER");
  // A ticket found live is never added again: 000001 stays marked, 000002 is found despite its new
  // DAYIN, and 000003 keeps TRUCK OTHER. Only 000004 and 000050 are added, and the three live ones
  // count as kept.
  addRecords("WDATA1", {weighing("000001", day(2, 1), true), edited, reused});
  // An empty CONSEC, so the next number checked below comes from the restored tickets: 51, one
  // above 000050.
  addRecords("CONSEC", {});
  const auto steps = restoreTransactions("R");
  EXPECT_EQ(steps[0].count, 2u) << "000004 and 000050";
  EXPECT_EQ(steps[0].kept, 3u);
  std::map<std::string, int> seen;
  for (const Row& r : records("WDATA1")) {
    ++seen[r.at("TICKET").text()];
    if (r.at("TICKET").text() == "000001") {
      EXPECT_TRUE(r.at("*DELETED").logical()) << "deleted stays deleted";
    }
    if (r.at("TICKET").text() == "000003") {
      EXPECT_EQ(trim(r.at("TRUCK").text()), "OTHER");
    }
  }
  for (const auto& [ticket, n] : seen) EXPECT_EQ(n, 1) << ticket;
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(nextNumber("TRK01"), 51) << "above the highest restored ticket";
  EXPECT_EQ(problems("WDATA1"), "");
}

TEST_F(Backup, RunningNumbersNeverGoDown) {
  addRecords("WDATA1", {weighing("000050", day(2, 5))});
  backupTransactions("R", kFebruary);
  purgeTransactions(kFebruary, false);
  // Raised to 80 before the restore, the series stays at 80 even though the highest restored
  // ticket is 50.
  ASSERT_TRUE(raiseRunningNumber("TRK01", 80));
  restoreTransactions("R");
  EXPECT_EQ(nextNumber("TRK01"), 80);

  // Code tables: each series at the larger of the live and the restored.
  ASSERT_TRUE(raiseRunningNumber("TRK02", 30));
  backupCodeTables();
  ASSERT_TRUE(raiseRunningNumber("TRK01", 90));
  // Twelve yes answers, one for each code table's step.
  said.answers.assign(12, true);
  restoreCodeTables();
  EXPECT_EQ(nextNumber("TRK01"), 90) << "live higher";
  EXPECT_EQ(nextNumber("TRK02"), 30) << "restored higher";
  EXPECT_EQ(problems("CONSEC"), "");
}

TEST_F(Backup, AFieldThatDoesNotFitRefusesTheTableBeforeAnyAppend) {
  addRecords("WDATA2", {weighing("000001", day(2, 1))});
  backupTransactions("F", kFebruary);
  purgeTransactions(kFebruary, false);
  // The backup's TICKET as a number: another type.
  std::vector<DbfField> fields = {{"TICKET", 'N', 6, 0}, {"DAYIN", 'D', 8, 0}};
  createTable(backupFile("F", '2'), fields);
  const std::string before = test::readFile(dataFile("WDATA2.DBF"));
  const auto steps = restoreTransactions("F");
  EXPECT_EQ(steps[1].result, StepResult::Refused);
  EXPECT_NE(steps[1].why, "");
  // The live file is byte-identical, so the refusal came before any record was appended.
  EXPECT_EQ(test::readFile(dataFile("WDATA2.DBF")), before);
}

TEST_F(Backup, OnlyAnAdministratorRestoresTheEmployeeTableAndOnlyKeepingHimOne) {
  addRecords("EMPLOYEE", {{{"CODE", Value("ADMIN")}, {"TRUSTEE", Value(std::string(42, '6'))}}});
  backupCodeTables();
  const std::string backupWithAdmin = test::readFile(backupPath("EMPLOYEE.DBF"));
  addRecords("EMPLOYEE", {{{"CODE", Value("NEW")}}});
  const std::string live = test::readFile(codeFile("EMPLOYEE.DBF"));
  const std::string liveIndex = test::readFile(codeFile("EMPLOYEE.NTX"));
  // The clerk's rights differ from the administrator's at position 19 only.
  std::string clerkRights(42, '6');
  clerkRights[19] = '5';
  const struct {
    const char* what;
    const char* user;
    std::string rights;
    bool backupHasUser;
    bool restored;
  } cases[] = {{"a clerk", "ADMIN", clerkRights, true, false},
               {"an administrator", "ADMIN", std::string(42, '6'), true, true},
               {"a backup without the user", "BOSS", std::string(42, '6'), false, false}};
  // Each case first puts back the live table, its index and the backup holding ADMIN, then sets
  // the user and rights. Only the full-rights user who is also in the backup gets step 3, the
  // employee table, restored; otherwise the live file stays and the admin-only message is shown.
  for (const auto& c : cases) {
    test::writeFile(codeFile("EMPLOYEE.DBF"), live);
    test::writeFile(codeFile("EMPLOYEE.NTX"), liveIndex);
    test::writeFile(backupPath("EMPLOYEE.DBF"), backupWithAdmin);
    vars().set("CUSER", std::string(c.user));
    vars().set("CTRUSTEE", c.rights);
    said.messages.clear();
    said.answers.assign(12, true);
    const auto steps = restoreCodeTables();
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[3].result, c.restored ? StepResult::Done : StepResult::Refused) << c.what;
    EXPECT_EQ(test::readFile(codeFile("EMPLOYEE.DBF")) == live, !c.restored) << c.what;
    bool told = false;
    for (const auto& m : said.messages) told = told || toUtf8(m.text) == kMsgEmployeeAdminOnly;
    EXPECT_EQ(told, !c.restored) << c.what;
    EXPECT_EQ(problems("EMPLOYEE"), "") << c.what;
  }
}

TEST_F(Backup, ACodeTableHeldElsewhereIsNotRestoredAndTheLiveFilesAreKeptBeside) {
  backupCodeTables();
  addRecords("FARMER", {{{"CODE", Value("F777")}}});
  const std::string live = test::readFile(codeFile("FARMER.DBF"));
  auto other = DbfTable::open(codeFile("FARMER.DBF"), OpenMode::Shared);
  said.answers.assign(12, true);
  std::string saved;
  // The live FARMER is held shared, so step 0 cannot open it while step 1 still restores. The live
  // files are copied first into a PRE-RESTORE folder under backup, whose path is returned in
  // `saved`.
  const auto steps = restoreCodeTables(&saved);
  EXPECT_EQ(steps[0].result, StepResult::CannotOpen);
  EXPECT_EQ(steps[1].result, StepResult::Done);
  EXPECT_EQ(test::readFile(codeFile("FARMER.DBF")), live);
  EXPECT_EQ(test::readFile(saved + "FARMER.DBF"), live) << "the live files are copied first";
  EXPECT_NE(saved.find("/backup/PRE-RESTORE-"), std::string::npos);
}

// A process that dies before each change of `run` in turn leaves each of
// `tables` opening, verifying and holding its old or its new records.
class Kill : public Backup {
 protected:
  // A dump line of a record marked deleted whose fields are all empty.
  static bool undoneAppend(const std::string& line) {
    // Only a line starting with the deletion mark counts; every later field must be empty, "0" or
    // an empty date "/  /".
    if (line.rfind("*DELETED=.T.;", 0) != 0) return false;
    for (std::size_t at = line.find(';') + 1; at < line.size();) {
      const std::size_t eq = line.find('=', at), end = line.find(';', eq);
      if (eq == std::string::npos || end == std::string::npos) break;
      const std::string v = line.substr(eq + 1, end - eq - 1);
      if (!v.empty() && v != "0" && v != "/  /") return false;
      at = end + 1;
    }
    return true;
  }

  template <class F>
  void everyChange(const std::vector<std::string>& tables, F&& run) {
    // A copy of the three folders, taken once, lets every kill start from the same files.
    const std::string saved = root_ + "/saved";
    fs::create_directories(saved);
    for (const char* f : {"data", "tables", "backup"})
      fs::copy(root_ + "/" + f, saved + "/" + f, fs::copy_options::recursive);
    // An undone append stays as a blank record marked deleted: no content.
    auto state = [&] {
      std::string s;
      for (const std::string& t : tables) {
        s += t + "\n";
        const std::string d = dump(t);
        for (std::size_t at = 0; at < d.size();) {
          // The + 1 keeps each line's newline in the state text.
          const std::size_t end = d.find('\n', at) + 1;
          const std::string line = d.substr(at, end - at);
          if (!undoneAppend(line)) s += line;
          at = end;
        }
      }
      return s;
    };
    auto reset = [&] {
      // The journal of a unit the death ended goes with the files it names.
      closeTransactionJournal();
      for (const char* f : {"data", "tables", "backup"}) {
        fs::remove_all(root_ + "/" + f);
        fs::copy(saved + "/" + f, root_ + "/" + f, fs::copy_options::recursive);
      }
    };
    // A first run without faults gives the after state and counts the changes to kill at; it must
    // change something, or the check would be trivial.
    const std::string before = state();
    test::FaultyFileSystem clean;
    {
      ScopedFileSystem scope(clean);
      said.answers.assign(40, true);
      run();
    }
    const std::string after = state();
    ASSERT_NE(before, after);
    // Kills at each change in turn, from the first to the last counted. The thrown RuntimeError
    // stands for the death, and closeAll may throw for the same reason.
    for (int at = 1; at <= clean.changes(); ++at) {
      reset();
      test::FaultyFileSystem faults(test::FaultyFileSystem::Fault::DieAtChange, at);
      {
        ScopedFileSystem scope(faults);
        said.answers.assign(40, true);
        try {
          run();
        } catch (const RuntimeError&) {
          // The death ends the run.
        }
        try {
          areas().closeAll();
        } catch (const RuntimeError&) {
          // A dead process writes nothing back.
        }
      }
      // What the next opener does with a unit the death left open.
      recoverTransactions();
      for (const std::string& t : tables) {
        // Each table must open again after recovery before its state is compared.
        ASSERT_TRUE(openCatalogTable(*findTable(t))) << t << " killed at " << at;
        areas().closeAll();
      }
      const std::string now = state();
      // Any mix of old and new records fails: the state must equal the before or the after state
      // exactly.
      EXPECT_TRUE(now == before || now == after) << "killed at change " << at << "\n" << now;
      for (const std::string& t : tables) EXPECT_EQ(problems(t), "") << t << " killed at " << at;
      // Stops at the first failing kill point so that the later ones do not repeat the same
      // failure.
      if (HasFailure()) return;
    }
  }
};

TEST_F(Kill, APurgeAtEveryChange) {
  threeMonths();
  handler.answer = ErrorAnswer::Default;
  // Table 10 is DETAIL1, the payment lines, the one table whose state is compared.
  everyChange({"DETAIL1"}, [] { DELLOOP(transactionTables()[10], kFebruary, false); });
}

// The restore notes a unit's appends in the journal together, with one
// sync: a death before or after that note, between the records or before
// the commit leaves none of them, or all.
TEST_F(Kill, ATransactionRestoreAtEveryChange) {
  threeMonths();
  backupTransactions("K", kFebruary);
  purgeTransactions(kFebruary, false);
  handler.answer = ErrorAnswer::Default;
  // Restores WDATA1 alone from the K backup, after the purge removed its February records.
  everyChange({"WDATA1"}, [] { RESTLOOP(transactionTables()[0], "K"); });
}

TEST_F(Kill, ACodeRestoreAtEveryChange) {
  backupCodeTables();
  // Two tables to restore, the others' backups missing: every change is
  // one of a table's replacement or of the copies kept beside.
  for (const WholeTable& w : codeTables())
    if (std::string(w.table) != "FARMER" && std::string(w.table) != "CONSEC")
      fs::remove(backupPath(std::string(w.table) + ".DBF"));
  // F777 makes the live FARMER differ from its backup, so replacing it is a change the kills can
  // hit.
  addRecords("FARMER", {{{"CODE", Value("F777")}}});
  ASSERT_TRUE(raiseRunningNumber("TRK01", 70));
  handler.answer = ErrorAnswer::Default;
  everyChange({"FARMER", "CONSEC"}, [] { restoreCodeTables(); });
}

}  // namespace
}  // namespace wb
