// Two workstations on the same code table: another process writes through
// the engine while this one has the browse, an editor or the picker open.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "codes/code_records.h"
#include "codes/screens/code_browser.h"
#include "codes_fixture.h"

namespace wb {
namespace {

using codes_test::CodesTest;
using codes_test::StoredRecord;
using codes_test::u8;

// Another workstation: a child process that waits for its turn, does its
// work on the tables (opening and closing them itself) and reports back.
// REQUIRES: made while this process has no table open.
class OtherStation {
 public:
  explicit OtherStation(std::function<void()> work) {
    if (::pipe(go_) != 0 || ::pipe(done_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      char c;
      if (::read(go_[0], &c, 1) != 1) ::_exit(2);
      RecordingPrompter quiet;
      setPrompter(&quiet);
      char ok = '1';
      try {
        work();
        areas().closeAll();
      } catch (...) {
        ok = '0';
      }
      (void)!::write(done_[1], &ok, 1);
      ::_exit(0);
    }
  }
  ~OtherStation() {
    if (pid_ > 0) {
      if (!ran_) (void)!::write(go_[1], "x", 1);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {go_[0], go_[1], done_[0], done_[1]}) ::close(fd);
  }
  // Lets the child work and waits until it has; true when it succeeded.
  bool run() {
    ran_ = true;
    if (::write(go_[1], "g", 1) != 1) return false;
    char ok = '0';
    return ::read(done_[0], &ok, 1) == 1 && ok == '1';
  }

 private:
  int go_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool ran_ = false;
};

// The child's write: the record `code` of the sellers, through the record lock.
std::function<void()> writeSeller(const std::string& code, FieldValues values, bool adding = false) {
  return [code, values, adding] {
    if (!openCatalogTable(codeTable(1))) throw std::runtime_error("open");
    if (!adding && !areas().cur().seek(Value(padRight(code, 10)))) throw std::runtime_error("seek");
    if (!writeCodeRecord(adding, values)) throw std::runtime_error("write");
  };
}

std::string nameCell(ui::Screen& s, int row) {
  auto* b = s.find<ui::Browse>("codeBrowse");
  return b->model()->index(row, 1).data().toString().trimmed().toStdString();
}

class TwoStations : public CodesTest {};

TEST_F(TwoStations, TheLaterSaveWinsAndNothingIsCorrupted) {
  OtherStation first(writeSeller("A01", {{"NAME", Value("FIRST")}}));
  OtherStation second(writeSeller("A01", {{"NAME", Value("SECOND")}, {"ADDR1", Value("SECOND ADDRESS")}}));
  bool firstOk = false, secondOk = false;
  std::string seen, editorName, shownAfter;
  ui::Robot robot;
  robot.step(title(1), [&](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "A01"));
    firstOk = first.run();
    s.press(u8("บนสุด"));  // a redraw shows what the file holds now
    seen = nameCell(s, rowOf(s, "A01"));
    s.press(u8("แก้ไข"));
  });
  robot.step([&](ui::Screen& s) {
    editorName = s.text("CNAME").trimmed().toStdString();
    secondOk = second.run();  // saves while this editor is open
    s.type("CNAME", "THIRD");
    s.press(u8("บันทึก"));
  });
  robot.step(title(1), [&](ui::Screen& s) {
    shownAfter = nameCell(s, rowOf(s, "A01"));
    s.close();
  });
  POPCODE(kMaintenanceMode, 1);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_TRUE(firstOk);
  ASSERT_TRUE(secondOk);
  EXPECT_EQ(seen, "FIRST");
  EXPECT_EQ(editorName, "FIRST");
  EXPECT_EQ(shownAfter, "THIRD");
  // This save came last and wrote every field it edits, the address it had
  // read included.
  StoredRecord r = stored(1, "A01");
  EXPECT_EQ(r["NAME"], "THIRD");
  EXPECT_EQ(r["ADDR1"], "");
  EXPECT_EQ(storedCount(1), 3u);
  for (const FileCheck& f : verifyCatalogTable(codeTable(1), tables_))
    EXPECT_EQ(f.verdict, Verdict::Ok) << f.path << (f.problems.empty() ? "" : f.problems[0]);
}

TEST_F(TwoStations, ACodeAddedElsewhereIsFoundByThisStationsPicker) {
  OtherStation adds77(writeSeller("", {{"CODE", Value("C77")}, {"NAME", Value("NEW ELSEWHERE")}}, true));
  OtherStation adds88(writeSeller("", {{"CODE", Value("C88")}, {"NAME", Value("LATER")}}, true));
  bool ok77 = false;
  std::string found;
  vars().set("cField", std::string("C7"));
  ui::Robot robot;
  robot.step(title(1), [&](ui::Screen& s) {
    ok77 = adds77.run();
    s.type(kVarCodeFilter, "c7");
    s.leave(kVarCodeFilter);
    found = currentCode(s);
    s.press(u8("ตกลง"));
  });
  EXPECT_TRUE(POPCODE(kLookupMode, 1, "C7", nullptr, "cField"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(ok77);
  EXPECT_EQ(found, "C77");
  EXPECT_EQ(trimRight(vars().text("cField")), "C77");

  // The table stayed open here; a code added now is accepted at once.
  ASSERT_NE(areas().areaNumber("Farmer"), 0);
  ASSERT_TRUE(adds88.run());
  ui::Robot none;
  vars().set("cField", std::string("c88"));
  EXPECT_TRUE(POPCODE(kLookupMode, 1, "c88", nullptr, "cField"));
  EXPECT_TRUE(none.ok()) << none.report().toStdString();
  EXPECT_EQ(trimRight(vars().text("cField")), "C88");
  EXPECT_EQ(storedCount(1), 5u);
}

}  // namespace
}  // namespace wb
