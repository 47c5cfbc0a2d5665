// The audit list, opened through its menu command with the user's rights:
// what each level may do, find, copy, purge and the printed list.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>

#include "documents/document_output.h"
#include "shell/core/installation.h"
#include "shell/screens/commands.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "support/files.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"
#include "ui/messages.h"
#include "ui/pickers.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "users/screens/audit_list.h"

namespace wb {
namespace {

// Converts UTF-8 captions and titles to QString for the robot.
QString u8(const char* s) { return QString::fromUtf8(s); }

const QString kOk = u8("ตกลง");
const QString kYes = u8("ใช่");
const QString kNo = u8("ไม่ใช่");

// One audit row to be written: date, time, ticket, description key and old data.
struct Entry {
  const char* date;
  const char* time;
  const char* ticket;
  const char* descrip;
  const char* olddata;
};
// Five entries on consecutive days. TRK02-000003 holds "80-1234", which the searches look for, and
// TRK01-000004's old data contains double quotes for the copy test.
const Entry kLog[] = {
    {"04/03/2024", "23:59:59", "TRK01-000001", "ราคา", "1"},
    {"05/03/2024", "00:00:00", "TRK01-000002", "ราคา", "Rice"},
    {"06/03/2024", "08:00:00", "TRK02-000003", "ทะเบียนรถ", "80-1234"},
    {"07/03/2024", "23:59:59", "TRK01-000004", "หมายเหตุ", "say \"hi\""},
    {"08/03/2024", "00:00:00", "TRK01-000005", "ราคา", "9"},
};

// Records the names of the print jobs and the pages of the last job finished. The cast is valid
// because begin only ever creates RecordingPrintJob.
class RecordingOutput : public DocumentOutput {
 public:
  std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo&) override {
    names.push_back(jobName);
    return std::make_unique<RecordingPrintJob>();
  }
  void finished(PrintJob& job, const DocumentInfo&, bool) override {
    pages = static_cast<RecordingPrintJob&>(job).pages();
  }
  std::vector<std::string> names;
  std::vector<std::vector<PrintOp>> pages;
};

// Both data folders point at the scratch root and ADMIN gets level 6. The AUDIT table is created
// and filled, then every area is closed, so AUDITLIST opens the log itself just as it would from
// the menu.
class AuditListScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    root_ = scratch_.path();
    initShellStorage();
    vars().set("CDRV2", root_ + "/");
    vars().set("CDRV3", root_ + "/");
    vars().set("CUSER", std::string("ADMIN"));
    rights(6);
    createCatalogTable(*findTable("AUDIT"), root_ + "/");
    ASSERT_TRUE(openAuditLog(false));
    WorkArea& a = areas().cur();
    for (const Entry& e : kLog) {
      // Each entry is appended, filled, committed and unlocked before the next append.
      ASSERT_TRUE(ADD_REC(0));
      a.setField("DATE", Value::date(CTOD(e.date)));
      a.setField("TIME", Value(std::string(e.time)));
      a.setField("TICKET", Value(std::string(e.ticket)));
      a.setField("STAFF", Value(std::string("CLERK")));
      a.setField("DESCRIP", Value(th(e.descrip)));
      a.setField("OLDDATA", Value(std::string(e.olddata)));
      a.setField("NEWDATA", Value(std::string("x")));
      a.commit();
      a.unlock();
    }
    areas().closeAll();
    // The command's earlier action is kept so TearDown can put it back.
    oldAction_ = setCommandAction("AUDITLIST", AUDITLIST);
  }
  void TearDown() override {
    setCommandAction("AUDITLIST", oldAction_);
    areas().closeAll();
  }

  // The user's level at the audit list's rights position.
  void rights(int level) {
    std::string r(42, '6');
    r[15] = static_cast<char>('0' + level);
    vars().set("CTRUSTEE", r);
  }
  static std::string current() {
    WorkArea* a = areas().find(kAuditLogAlias);
    return a && !a->eof() ? trim(a->field("TICKET").text()) : "<none>";
  }
  // The tickets of the table as another program reads them.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    const int before = areas().current();
    areas().select(0);
    EXPECT_TRUE(areas().open(catalogTablePath(*findTable("AUDIT")), "PEEK", OpenMode::ReadOnly));
    for (WorkArea& p = areas().cur(); p.recno() <= p.recordCount(); p.skip(1)) {
      if (p.eof()) break;
      out.push_back(trim(p.field("TICKET").text()));
    }
    areas().close("PEEK");
    areas().select(before);
    return out;
  }
  // Answers the date-range dialog.
  static void range(ui::Robot& r, const char* title, const char* from, const char* to) {
    r.step(u8(title), [from, to](ui::Screen& s) {
      s.type(kVarRangeFrom, u8(from));
      s.type(kVarRangeTo, u8(to));
      s.press(kOk);
    });
  }
  // Steps queued on the robot run while runCommand shows the list; ok() reports whether all of
  // them were carried out within 20 seconds.
  void open(ui::Robot& r) {
    r.setTimeout(20000);
    ASSERT_TRUE(runCommand("AUDITLIST"));
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
  }

  // Members are built in this order and destroyed in reverse: the scratch folder outlives the
  // rest, and the prompter is restored before boxes_ goes away. The clock is fixed, which is why
  // the printed header shows a known date and time.
  test::ScratchDir scratch_{"wbauditlist"};
  test::ScopedClock clock_{test::localTime(2024, 3, 9, 9, 30, 0)};
  test::ScopedProcessState state_;
  ui::BoxPrompter boxes_;
  test::ScopedPrompter prompter_{&boxes_};
  CommandFn oldAction_;
  std::string root_;
};

// At level 5 the top, bottom, print and purge buttons are disabled, while copy, exit and search
// stay enabled. At both levels the search for "80-1234" lands on TRK02-000003; only level 6 can
// then jump to the first entry. Closing the dialog also closes the log.
TEST_F(AuditListScreen, LevelSixMovesAndPrintsLevelFiveOnlyFindsAndCopies) {
  const struct {
    int level;
    bool full;
  } cases[] = {{6, true}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    rights(c.level);
    ui::Robot r;
    std::string afterFind, afterTop;
    r.step([&](ui::Screen& s) {
      EXPECT_EQ(s.title().toStdString(), trim(toUtf8(th(kAuditListTitle))));
      for (const char* b : {"บนสุด", "ล่างสุด", "พิมพ์", "ลบ"}) EXPECT_EQ(s.enabled(u8(b)), c.full) << b;
      for (const char* b : {"สำเนา", "ออก", "ค้นหา"}) EXPECT_TRUE(s.enabled(u8(b))) << b;
      s.type(kVarAuditSearch, u8("80-1234"));
      s.press(u8("ค้นหา"));
      afterFind = current();
      if (c.full) s.press(u8("บนสุด"));
      afterTop = current();
      s.press(u8("ออก"));
    });
    open(r);
    EXPECT_EQ(afterFind, "TRK02-000003");
    EXPECT_EQ(afterTop, c.full ? "TRK01-000001" : "TRK02-000003");
    EXPECT_EQ(areas().find(kAuditLogAlias), nullptr);  // closed with the dialog
  }
}

// "rice" finds the entry stored as "Rice". A blank search leaves the record where it is and
// focuses the browse. From the last entry a search for "TRK", which every ticket contains, finds
// nothing and stays put, so the search starts after the current record.
TEST_F(AuditListScreen, FindHitsIgnoresCaseAndStaysPutWhenNothingFollows) {
  ui::Robot r;
  std::vector<std::string> seen;
  r.step([&](ui::Screen& s) {
    s.type(kVarAuditSearch, u8("rice"));  // stored as "Rice"
    s.press(u8("ค้นหา"));
    seen.push_back(current());
    s.type(kVarAuditSearch, u8(" "));  // nothing to find: the browse only gets the focus
    s.press(u8("ค้นหา"));
    seen.push_back(current());
    EXPECT_TRUE(s.focused(kAuditBrowseName));
    s.press(u8("ล่างสุด"));
    s.type(kVarAuditSearch, u8("TRK"));
    s.press(u8("ค้นหา"));  // answered below
  });
  r.answer(kOk);
  r.step([&](ui::Screen& s) {
    seen.push_back(current());
    s.press(u8("ออก"));
  });
  open(r);
  EXPECT_EQ(seen, (std::vector<std::string>{"TRK01-000002", "TRK01-000002", "TRK01-000005"}));
  ASSERT_EQ(r.boxes().size(), 1u) << toUtf8(r.boxes()[0].text) << " | " << toUtf8(r.boxes()[1].text);
  EXPECT_EQ(r.boxes()[0].text, th(kMsgAuditNotFound));
  EXPECT_EQ(r.boxes()[0].title, th(kTitleAuditFind));
}

// A name given without an extension gets ".TXT". Each row is written as date as eight digits, then
// time, ticket, staff, old data, new data and description in quotes. Embedded quotes are doubled,
// lines end in CR LF and the file ends with a 0x1A byte. Answering No to the overwrite question
// keeps the first copy.
TEST_F(AuditListScreen, CopyWritesTheFileAndAsksBeforeReplacingOne) {
  const std::string file = root_ + "/COPY.TXT";
  ui::Robot r;
  r.step([&](ui::Screen& s) {
    ui::setNextFileAnswer(root_ + "/COPY");  // ".TXT" is added
    s.press(u8("สำเนา"));
  });
  range(r, "สำเนาบันทึกการแก้ไข", "06/03/2024", "07/03/2024");
  r.answer(kOk);  // copied
  r.step([&](ui::Screen& s) {
    ui::setNextFileAnswer(file);
    s.press(u8("สำเนา"));
  });
  range(r, "สำเนาบันทึกการแก้ไข", "04/03/2024", "04/03/2024");
  r.answer(kNo);
  r.step([&](ui::Screen& s) { s.press(u8("ออก")); });
  open(r);
  const std::string expected = "20240306,\"08:00:00\",\"TRK02-000003\",\"CLERK\",\"80-1234\",\"x\",\"" +
                               th("ทะเบียนรถ") +
                               "\"\r\n20240307,\"23:59:59\",\"TRK01-000004\",\"CLERK\",\"say \"\"hi\"\"\",\"x\",\"" +
                               th("หมายเหตุ") + "\"\r\n\x1A";
  EXPECT_EQ(test::readFile(file), expected);
  ASSERT_EQ(r.boxes().size(), 2u);
  EXPECT_EQ(r.boxes()[0].text, th(kMsgAuditCopied));
  EXPECT_EQ(r.boxes()[1].kind, MessageKind::NoYes);
  EXPECT_EQ(r.boxes()[1].text, th("บันทึกทับแฟ้ม ") + file + th(" เดิม ?"));

  // A second run answers Yes, so the file now holds only the single entry of the new range.
  ui::Robot yes;
  yes.step([&](ui::Screen& s) {
    ui::setNextFileAnswer(file);
    s.press(u8("สำเนา"));
  });
  range(yes, "สำเนาบันทึกการแก้ไข", "04/03/2024", "04/03/2024");
  yes.answer(kYes);
  yes.answer(kOk);
  yes.step([&](ui::Screen& s) { s.press(u8("ออก")); });
  open(yes);
  EXPECT_EQ(test::readFile(file).substr(0, 20), "20240304,\"23:59:59\",");
}

// A range whose start lies after its end is refused with a message, and the range dialog stays
// open so it can be corrected or cancelled.
TEST_F(AuditListScreen, TheRangeDialogRefusesFromAfterTo) {
  ui::Robot r;
  bool stillOpen = false;
  r.step([&](ui::Screen& s) { s.press(u8("พิมพ์")); });
  r.step(u8("พิมพ์บันทึกการแก้ไข"), [](ui::Screen& s) {
    s.type(kVarRangeFrom, u8("08/03/2024"));
    s.type(kVarRangeTo, u8("05/03/2024"));
    s.press(kOk);
  });
  r.answer(kOk);
  r.step(u8("พิมพ์บันทึกการแก้ไข"), [&](ui::Screen& s) {
    stillOpen = true;
    s.press(u8("ยกเลิก"));
  });
  r.step([&](ui::Screen& s) { s.press(u8("ออก")); });
  open(r);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(r.boxes().size(), 1u);
  EXPECT_EQ(r.boxes()[0].text, th(kMsgRangeReversed));
}

// Removes the middle three entries after a Yes, then appends an AUDITDEL entry for the purge. The
// list ends on the first remaining entry, and the bottom of the list is the new AUDITDEL row.
TEST_F(AuditListScreen, PurgeRemovesTheRangeAndEndsOnTheFirstRemainingEntry) {
  ui::Robot r;
  std::string after;
  r.step([&](ui::Screen& s) {
    s.press(u8("ล่างสุด"));
    s.press(u8("ลบ"));
  });
  range(r, "ลบบันทึกการแก้ไข", "05/03/2024", "07/03/2024");
  r.answer(kYes);
  r.answer(kOk);
  r.step([&](ui::Screen& s) {
    after = current();
    s.press(u8("ล่างสุด"));
    after += " " + current();
    s.press(u8("ออก"));
  });
  open(r);
  EXPECT_EQ(after, "TRK01-000001 AUDITDEL");
  EXPECT_EQ(stored(), (std::vector<std::string>{"TRK01-000001", "TRK01-000005", "AUDITDEL"}));
  ASSERT_EQ(r.boxes().size(), 2u);
  EXPECT_EQ(r.boxes()[0].text, th(kMsgPurgeConfirm));
  EXPECT_EQ(r.boxes()[0].title, th(kTitlePurgeConfirm));
  EXPECT_EQ(r.boxes()[1].text, th(kMsgAuditPurged));
}

// A shared flock taken on the table file from another descriptor makes the purge's opening fail.
// Its message is the second box, after the confirmation. All five entries remain, the list stays
// usable, and a search for "say" still reaches TRK01-000004.
TEST_F(AuditListScreen, PurgeWhileAnotherStationHoldsTheTableRemovesNothing) {
  const int fd = ::open((catalogTablePath(*findTable("AUDIT")) + ".DBF").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  ui::Robot r;
  std::string after;
  r.step([&](ui::Screen& s) { s.press(u8("ลบ")); });
  range(r, "ลบบันทึกการแก้ไข", "04/03/2024", "08/03/2024");
  r.answer(kYes);
  r.answer(kOk);  // OPEN's message
  r.step([&](ui::Screen& s) {
    after = current();
    s.type(kVarAuditSearch, u8("say"));
    s.press(u8("ค้นหา"));
    after += " " + current();
    s.press(u8("ออก"));
  });
  open(r);
  ::close(fd);
  EXPECT_EQ(after, "TRK01-000001 TRK01-000004");
  EXPECT_EQ(stored().size(), std::size(kLog));
  ASSERT_EQ(r.boxes().size(), 2u);
  EXPECT_EQ(r.boxes()[1].text.rfind(th(kMsgCannotOpen), 0), 0u);
}

// One job named "Audit trail" with a single page. The header shows the range and the fixed clock's
// date and time, and the footer shows the page number.
TEST_F(AuditListScreen, PrintsTheRangeThroughTheDocumentOutput) {
  RecordingOutput out;
  ScopedDocumentOutput use(out);
  ui::Robot r;
  std::string after;
  r.step([&](ui::Screen& s) {
    s.press(u8("ล่างสุด"));
    s.press(u8("พิมพ์"));
  });
  range(r, "พิมพ์บันทึกการแก้ไข", "05/03/2024", "07/03/2024");
  r.step([&](ui::Screen& s) {
    after = current();
    s.press(u8("ออก"));
  });
  open(r);
  EXPECT_EQ(after, "TRK01-000001");  // back at the first entry
  ASSERT_EQ(out.names, std::vector<std::string>{"Audit trail"});
  ASSERT_EQ(out.pages.size(), 1u);
  std::vector<std::string> texts;
  for (const PrintOp& op : out.pages[0])
    if (op.kind == PrintOp::Kind::Text) texts.push_back(op.text);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], th("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ 05/03/2024 ถึง 07/03/2024"));
  EXPECT_EQ(texts[1], th("วันที่ 09/03/2024 , 09:30"));
  EXPECT_EQ(texts.back(), th("หน้า 1"));
  // Only the range's rows; the 12-character keys wrap in their column.
  std::vector<std::string> keys;
  for (const std::string& t : texts)
    if (t.starts_with("TRK")) keys.push_back(t);
  // A 12-character ticket wraps after 10 characters, so each row prints its first 10 and then its
  // last two ("02", "03", "04"). Each tail appears once, which shows every row of the range is
  // printed exactly once.
  EXPECT_EQ(keys, (std::vector<std::string>{"TRK01-0000", "TRK02-0000", "TRK01-0000"}));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "02"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "03"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "04"), 1);
}

}  // namespace
}  // namespace wb
