// The audit list's work without widgets: find, the delimited copy of a date
// range, and the purge of a date range.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "support/files.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"
#include "users/audit_log.h"

namespace wb {
namespace {

// One audit entry as text; `add` turns the date into a Date with CTOD and the description into the
// table's encoding with th.
struct Row {
  const char* date;  // dd/mm/yyyy
  const char* time;
  const char* ticket;
  const char* descrip;  // UTF-8
  const char* olddata;
  const char* newdata;
};

// Entries of 4 to 8 March; two on each boundary of the range 5-7 March.
const Row kLog[] = {
    {"04/03/2024", "23:59:59", "TRK01-000001", "ราคา", "1", "2"},
    {"05/03/2024", "00:00:00", "TRK01-000002", "ราคา", "3", "4"},
    {"05/03/2024", "10:20:30", "TRK01-000003", "หมายเหตุ", "Rice", "rice"},
    {"06/03/2024", "08:00:00", "TRK02-000004", "ทะเบียนรถ", "80-1234", "80-1235"},
    {"07/03/2024", "12:00:00", "TRK01-000005", "ราคา", "5", "6"},
    {"07/03/2024", "23:59:59", "TRK01-000006", "ราคา", "7", "8"},
    {"08/03/2024", "00:00:00", "TRK01-000007", "ราคา", "9", "10"},
};

// Each test gets a fresh AUDIT table in its own scratch folder, open as the log, holding the kLog
// rows in order so record numbers 1 to 7 follow kLog.
class AuditLogWork : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    initShellStorage();
    vars().set("CDRV2", root_ + "/");
    // The purge stamps this user into the STAFF field of its own entry, which sets it apart from
    // the CLERK rows written by `add`.
    vars().set("CUSER", "ADMIN");
    createCatalogTable(*findTable("AUDIT"), root_ + "/");
    ASSERT_TRUE(openAuditLog(false));
    for (const Row& r : kLog) add(r);
    // Every test starts on the first entry.
    areas().cur().goTop();
  }

  void add(const Row& r) {
    WorkArea& a = areas().cur();
    // The record is committed and then unlocked before the next add, so each row leaves no lock
    // behind it.
    ASSERT_TRUE(ADD_REC(0));
    a.setField("DATE", Value::date(CTOD(r.date)));
    a.setField("TIME", Value(std::string(r.time)));
    a.setField("TICKET", Value(std::string(r.ticket)));
    a.setField("STAFF", Value(std::string("CLERK")));
    a.setField("DESCRIP", Value(th(r.descrip)));
    a.setField("OLDDATA", Value(std::string(r.olddata)));
    a.setField("NEWDATA", Value(std::string(r.newdata)));
    a.commit();
    a.unlock();
  }

  // Found by alias rather than taken as the current area, so the helpers keep working after a call
  // selects another area.
  WorkArea& log() { return *areas().find("Audit"); }
  std::string ticket() { return trim(log().field("TICKET").text()); }
  std::vector<std::string> tickets() {
    std::vector<std::string> out;
    // Walks the whole log and leaves it at end of file; a caller that needs a position must move
    // again.
    for (log().goTop(); !log().eof(); log().skip(1)) out.push_back(ticket());
    return out;
  }
  // Both ends are inclusive: 5 to 7 March covers entries 000002 to 000006, including those at
  // 00:00:00 and 23:59:59.
  static AuditRange range(const char* from, const char* to) { return {CTOD(from), CTOD(to)}; }

  test::ScratchDir scratch_{"wbauditlog"};
  // DATE() and TIME() stand at 9 March 2024, 09:30:00, the stamp the purge entry later carries.
  test::ScopedClock clock_{test::localTime(2024, 3, 9, 9, 30, 0)};
  test::ScopedProcessState state_;
  // Collects every message shown and answers questions from `answers`, which start out empty.
  RecordingPrompter prompts_;
  test::ScopedPrompter usePrompts_{&prompts_};
  std::string root_;
};

TEST_F(AuditLogWork, FindMovesToTheNextMatchOrStays) {
  const struct {
    const char* startTicket;
    const char* text;
    const char* endTicket;
    bool found;
  } cases[] = {
      {"TRK01-000001", "rice", "TRK01-000003", true},        // case-insensitive, OLDDATA "Rice"
      {"TRK01-000003", "  RICE ", "TRK01-000003", false},    // only after the current entry; never wraps
      {"TRK01-000001", "06/03/2024", "TRK02-000004", true},  // the date as shown
      {"TRK01-000001", "ทะเบียน", "TRK02-000004", true},      // Thai description
      {"TRK01-000002", "", "TRK01-000002", false},           // empty: nothing moves, nothing said
      {"TRK01-000007", "TRK", "TRK01-000007", false},        // from the last entry
      {"TRK01-000001", "nowhere", "TRK01-000001", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.startTicket) + " / " + c.text);
    prompts_.messages.clear();
    // Positions the log on the case's start entry; the assertion ends the walk if that ticket is
    // not in the log.
    for (log().goTop(); ticket() != c.startTicket; log().skip(1)) ASSERT_FALSE(log().eof());
    EXPECT_EQ(auditFind(th(c.text)), c.found);
    EXPECT_EQ(ticket(), c.endTicket);
    // Only a failed search for non-empty text tells the user, with one message; an empty search
    // says nothing either way.
    const bool told = !c.found && *c.text;
    ASSERT_EQ(prompts_.messages.size(), told ? 1u : 0u);
    if (told) {
      EXPECT_EQ(prompts_.messages[0].text, th(kMsgAuditNotFound));
      EXPECT_EQ(prompts_.messages[0].title, th(kTitleAuditFind));
    }
  }
}

TEST_F(AuditLogWork, CopyWritesTheRangeAsDelimitedTextByteForByte) {
  // An eighth entry on 6 March holding an embedded quote, trailing blanks and an empty NEWDATA;
  // added last, it still appears in the copy between 08:00 and 12:00, so the copy follows date and
  // time rather than record order.
  add({"06/03/2024", "09:00:00", "TRK01-000008", "หมายเหตุ", "say \"hi\"  ", ""});
  // Record 3 is the current entry before the copy, to show the copy does not move the list.
  log().goTo(3);
  // The name has no extension; the file written is name plus ".TXT".
  const std::string name = root_ + "/0903";
  ASSERT_TRUE(auditCopy(range("06/03/2024", "07/03/2024"), name));
  EXPECT_EQ(log().recno(), 3u);  // the list stays where it was
  // The date goes out as yyyymmdd without quotes, the other fields quoted in the order TIME,
  // TICKET, STAFF, OLDDATA, NEWDATA, DESCRIP, trailing blanks trimmed and inner quotes doubled;
  // lines end in CR LF and the file ends with one 0x1A byte.
  const std::string expected = "20240306,\"08:00:00\",\"TRK02-000004\",\"CLERK\",\"80-1234\",\"80-1235\",\"" +
                               th("ทะเบียนรถ") +
                               "\"\r\n"
                               "20240306,\"09:00:00\",\"TRK01-000008\",\"CLERK\",\"say \"\"hi\"\"\",\"\",\"" +
                               th("หมายเหตุ") +
                               "\"\r\n"
                               "20240307,\"12:00:00\",\"TRK01-000005\",\"CLERK\",\"5\",\"6\",\"" +
                               th("ราคา") +
                               "\"\r\n"
                               "20240307,\"23:59:59\",\"TRK01-000006\",\"CLERK\",\"7\",\"8\",\"" +
                               th("ราคา") + "\"\r\n\x1A";
  EXPECT_EQ(test::readFile(name + ".TXT"), expected);
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0].text, th(kMsgAuditCopied));
  EXPECT_EQ(prompts_.messages[0].title, th(kTitleAuditCopy));
}

TEST_F(AuditLogWork, CopyOverAnExistingFileOnlyAfterYes) {
  const std::string name = root_ + "/old.txt";
  test::writeFile(name, "keep me");
  // No (the default answer) leaves the file whole.
  EXPECT_FALSE(auditCopy(range("04/03/2024", "04/03/2024"), name));
  EXPECT_EQ(test::readFile(name), "keep me");
  ASSERT_EQ(prompts_.messages.size(), 1u);
  // The question names the full path of the existing file.
  EXPECT_EQ(prompts_.messages[0].text, th("บันทึกทับแฟ้ม ") + name + th(" เดิม ?"));
  EXPECT_EQ(prompts_.messages[0].title, th(kTitleAuditOverwrite));

  // A queued yes lets the second copy replace the file, which now starts with the 4 March entry's
  // date.
  prompts_.answers.push_back(true);
  EXPECT_TRUE(auditCopy(range("04/03/2024", "04/03/2024"), name));
  EXPECT_EQ(test::readFile(name).substr(0, 10), "20240304,\"");
}

TEST_F(AuditLogWork, AFailedCopyIsReportedAndNotCalledDone) {
  // The folder does not exist, so the file cannot be created.
  const std::string name = root_ + "/no/such/folder/x.txt";
  EXPECT_FALSE(auditCopy(range("04/03/2024", "08/03/2024"), name));
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0].text, th("ไม่สามารถบันทึกแฟ้ม ") + name + th(" ได้"));
  EXPECT_EQ(prompts_.messages[0].title, th(kTitleAuditCopy));
  // After the failure the audit log is still open.
  EXPECT_TRUE(log().used());
}

TEST_F(AuditLogWork, PurgeRemovesExactlyTheRangeAndLogsItself) {
  // An entry outside the range that carries a deletion mark is not the
  // purge's to remove.
  log().goTop();
  // The first entry, dated 4 March and outside the range, gets a deletion mark under its own
  // record lock.
  ASSERT_TRUE(log().lockRecord());
  log().markDeleted();
  log().unlock();

  // Receives the count of entries the purge removed.
  std::uint32_t removed = 0;
  ASSERT_EQ(auditPurge(range("05/03/2024", "07/03/2024"), &removed), AuditPurge::Done);
  EXPECT_EQ(removed, 5u);
  WorkArea& a = log();
  EXPECT_EQ(a.alias(), "Audit");
  // After the purge the log is open again under its alias in shared mode.
  EXPECT_EQ(a.table().mode(), OpenMode::Shared);
  EXPECT_EQ(ticket(), "TRK01-000001");  // the first remaining entry
  // The marked entry outside the range survives the purge with its mark.
  EXPECT_TRUE(a.deleted());
  // 000002 to 000006 are gone; the purge's own entry, keyed kAuditPurgeKey, comes last.
  EXPECT_EQ(tickets(), (std::vector<std::string>{"TRK01-000001", "TRK01-000007", kAuditPurgeKey}));

  a.goBottom();
  // The purge entry is dated by the scoped clock, records the range in OLDDATA and the count
  // removed in NEWDATA.
  EXPECT_EQ(DTOC(a.field("DATE").dateValue()), "09/03/2024");
  EXPECT_EQ(trim(a.field("STAFF").text()), "ADMIN");
  EXPECT_EQ(trim(a.field("DESCRIP").text()), th(kAuditPurgeDescription));
  EXPECT_EQ(trim(a.field("OLDDATA").text()), "05/03/2024-07/03/2024");
  EXPECT_EQ(trim(a.field("NEWDATA").text()), "5");
  ASSERT_FALSE(prompts_.messages.empty());
  EXPECT_EQ(prompts_.messages.back().text, th(kMsgAuditPurged));
  EXPECT_EQ(prompts_.messages.back().title, th(kTitleAuditPurge));

  // All areas are closed so the table and index are checked as they stand on disk.
  areas().closeAll();
  for (const FileCheck& c : verifyCatalogTable(*findTable("AUDIT"), root_ + "/"))
    EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
}

TEST_F(AuditLogWork, PurgeWhileAnotherStationHoldsTheTableRemovesNothing) {
  // Another workstation's shared open, as the table engine takes it.
  const int fd = ::open(catalogTablePath(*findTable("AUDIT")).append(".DBF").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  // Starts at 99 so the check shows the refused purge writes 0.
  std::uint32_t removed = 99;
  EXPECT_EQ(auditPurge(range("04/03/2024", "08/03/2024"), &removed), AuditPurge::InUse);
  ::close(fd);
  EXPECT_EQ(removed, 0u);
  ASSERT_FALSE(prompts_.messages.empty());
  // rfind from position 0 succeeds only when the message starts with kMsgCannotOpen.
  EXPECT_EQ(prompts_.messages.back().text.rfind(th(kMsgCannotOpen), 0), 0u);
  // All seven entries are still there.
  EXPECT_EQ(tickets().size(), std::size(kLog));
  EXPECT_EQ(log().table().mode(), OpenMode::Shared);
}

}  // namespace
}  // namespace wb
