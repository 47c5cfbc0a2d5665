// Saves under failures: each of the four changes (a purchase's first and
// second weighing, an edit of a finished weighing, a delete and an
// undelete) is run once for every point at which it can fail: every
// change to a file (the process dies there, or its write is torn), every
// write (it fails, or the disk is full from then on) and every lock (it is
// refused). After the failure and the recovery that follows, the tables
// hold the change wholly or not at all, every balance equals the sum of
// the live finished weighings' effects, and every index verifies.

#include <filesystem>
#include <functional>
#include <map>

#include "ledger/record_delete.h"
#include "ledger/transaction.h"
#include "storage/table/journal.h"
#include "support/faulty_file_system.h"
#include "weigh_driver.h"
#include "weighing/core/screen_tables.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using namespace weighing_test;
using Fault = test::FaultyFileSystem::Fault;

struct Change {
  const char* name;
  std::function<void(RecordingPrompter&)> prepare;  // on the open screen, before the snapshot
  std::function<void(RecordingPrompter&)> run;
};

void goToRecord(std::uint32_t recno) { areas().find("wdata")->goTo(recno); }

void deleteOrUndelete(RecordingPrompter& said) {
  goToRecord(1);
  said.answers = {true};
  PDELETE("TRK01");
}

const Change kChanges[] = {
    {"FirstWeighing", [](RecordingPrompter&) {},
     [](RecordingPrompter&) {
       weighIn(1, "C-3", Header{"F001", "P001", "W01", "KG"}, 11000);
     }},
    {"SecondWeighing", [](RecordingPrompter&) {},
     [](RecordingPrompter& said) {
       if (!startWeighOut(1, "B-2", 3000)) return;
       vars().set("CDRCR", Value(1000.0));
       PAYMENT(1, 2);
       said.answers = {false};
       saveStep(1);
     }},
    {"EditOfAFinishedWeighing", [](RecordingPrompter&) {},
     [](RecordingPrompter&) {
       goToRecord(1);
       if (startStep(1, false, {}) != kStepEdit) return;
       type(1, "CWHOUSE", Value("W02"), kPosHeader);
       saveStep(1);
     }},
    {"Delete", [](RecordingPrompter&) {}, deleteOrUndelete},
    {"Undelete", deleteOrUndelete, deleteOrUndelete},
};

class AllOrNothing : public WeighingTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    WeighingTest::SetUp();
    vars().set("CAUDITR", "Y");
  }

  // The screen with one finished purchase ("A-1", record 1) and one truck
  // waiting ("B-2", record 2).
  void openWithTrucks() {
    ASSERT_TRUE(openWeighingScreen(1, 6));
    ASSERT_TRUE(weighIn(1, "A-1", Header{}, 10000).saved);
    ASSERT_TRUE(startWeighOut(1, "A-1", 4000));
    said.answers = {false};
    ASSERT_TRUE(saveStep(1).saved);
    ASSERT_TRUE(weighIn(1, "B-2", Header{"F002", "P002", "W02", "KG"}, 9000).saved);
  }

  void snapshot() {
    closeScreen();
    fs::create_directories(root_ + "/snap");
    for (const char* sub : {"data", "tables"})
      fs::copy(root_ + "/" + sub, root_ + "/snap/" + sub, fs::copy_options::recursive);
  }

  void restore() {
    for (const char* sub : {"data", "tables"}) {
      fs::remove_all(root_ + "/" + sub);
      fs::copy(root_ + "/snap/" + sub, root_ + "/" + sub, fs::copy_options::recursive);
    }
  }

  // The end of the process: its tables and journal closed, nothing more
  // written when it is dead.
  void closeScreen() {
    try {
      closeWeighingScreen(1);
    } catch (...) {}
    for (int i = 0; i < 3; ++i) {
      try {
        areas().closeAll();
        break;
      } catch (...) {}
    }
    closeTransactionJournal();
  }

  static std::string num(const Value& v) { return std::to_string(v.number()) + " "; }

  // What the tables say, with the blank deleted records a recovery leaves
  // for undone appends left out.
  std::string state() {
    std::string s;
    for (const Row& r : records("WDATA1")) {
      const bool deleted = r.at("*DELETED").logical();
      if (deleted && trim(r.at("TICKET").text()).empty()) continue;
      s += (deleted ? "*" : " ") + r.at("TICKET").text() + r.at("STAT").text() + trim(r.at("TRUCK").text()) + "/" +
           trim(r.at("WHOUSE").text()) + "/" + num(r.at("WIN")) + num(r.at("WOUT")) + num(r.at("QTY")) +
           num(r.at("DRCR")) + r.at("ACCOUNT").text() + "\n";
    }
    int audit = 0;
    for (const Row& r : records("AUDIT")) audit += !r.at("*DELETED").logical();
    return s + "audit " + std::to_string(audit);
  }

  // Balances against the live finished weighings, and the indexes.
  void expectSound(const std::string& where) {
    std::map<std::string, double> stockWant, accountWant;
    for (const Row& r : records("WDATA1")) {
      if (r.at("*DELETED").logical() || r.at("STAT").text() != "2") continue;
      stockWant[trim(r.at("PRODUCT").text()) + "/" + trim(r.at("WHOUSE").text())] += r.at("QTY").number();
      accountWant[trim(r.at("COMPANY").text())] += r.at("DRCR").number() - r.at("CLEAR").number();
    }
    for (const Row& r : records("STOCK")) {
      std::string key = trim(r.at("CODE").text()) + "/" + trim(r.at("WHOUSE").text());
      EXPECT_NEAR(r.at("BALANCE").number(), stockWant[key], 0.005) << where << " stock " << key;
      stockWant.erase(key);
    }
    for (const auto& [k, v] : stockWant) EXPECT_NEAR(v, 0, 0.005) << where << " no stock row " << k;
    for (const Row& r : records("APACC")) {
      std::string key = trim(r.at("CODE").text());
      EXPECT_NEAR(r.at("BALANCE").number(), accountWant[key], 0.005) << where << " account " << key;
      accountWant.erase(key);
    }
    for (const auto& [k, v] : accountWant) EXPECT_NEAR(v, 0, 0.005) << where << " no account row " << k;
    for (const char* t : {"WDATA1", "STOCK", "APACC", "AUDIT"})
      for (const FileCheck& c : verifyCatalogTable(*findTable(t), resolveFolder(vars().text("CDRV2"))))
        EXPECT_EQ(c.verdict, Verdict::Ok)
            << where << " " << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
  }

  // Runs `c` from the snapshot under `faults`; the process ends with it.
  void runOnce(const Change& c, test::FaultyFileSystem& faults) {
    restore();
    said.messages.clear();
    said.answers.clear();
    ASSERT_TRUE(openWeighingScreen(1, 6));
    {
      ScopedFileSystem scope(faults);
      try {
        c.run(said);
      } catch (...) {
        // The failure ends the change; what matters is what the tables hold.
      }
      journalSyncs_ = transactionJournal() ? transactionJournal()->syncs() : 0;
      closeScreen();
    }
  }

  std::uint64_t journalSyncs_ = 0;

  void walk(const Change& c) {
    SCOPED_TRACE(c.name);
    openWithTrucks();
    c.prepare(said);
    snapshot();
    restore();
    const std::string before = state();

    test::FaultyFileSystem clean;
    runOnce(c, clean);
    const std::string after = state();
    ASSERT_NE(before, after) << "the change changes something";
    expectSound("no fault");
    // The cost of the unit, for the benchmarks' notes: syncs of the change
    // in all, and those of the journal (its creation's folder sync, once
    // per process, is counted in the first only).
    RecordProperty("syncs", clean.syncs());
    RecordProperty("journal_syncs", static_cast<int>(journalSyncs_));

    struct Point {
      Fault fault;
      int count;
    };
    const Point points[] = {{Fault::DieAtChange, clean.changes()},
                            {Fault::ShortWrite, clean.writes()},
                            {Fault::FailWrite, clean.writes()},
                            {Fault::DiskFull, clean.writes()},
                            {Fault::RefuseLock, clean.locks()}};
    for (const Point& p : points) {
      for (int at = 1; at <= p.count; ++at) {
        const std::string where =
            std::string(c.name) + " fault " + std::to_string(static_cast<int>(p.fault)) + " at " + std::to_string(at);
        test::FaultyFileSystem faults(p.fault, at);
        runOnce(c, faults);
        ASSERT_TRUE(faults.fired()) << where;
        recoverTransactions();
        const std::string now = state();
        EXPECT_TRUE(now == before || now == after) << where << "\n" << now;
        expectSound(where);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(root_ + "/data"))
          if (e.path().extension() == ".WBJ") left.push_back(e.path().filename());
        EXPECT_TRUE(left.empty()) << where << ": a journal stayed";
        if (HasFailure()) return;
      }
    }
  }
};

TEST_P(AllOrNothing, EveryFailurePointEndsDoneOrUndone) { walk(kChanges[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(Saves, AllOrNothing, ::testing::Range(0, static_cast<int>(std::size(kChanges))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kChanges[i.param].name); });

}  // namespace
}  // namespace wb
