#pragma once
// A fresh installation (the weighing fixture's) with what the maintenance
// tests share: weighings of chosen days, marked or not, the state of a
// table as text for comparing before and after, and the verdict of every
// file of a table.

#include <string>
#include <vector>

#include "shell/core/sound.h"
#include "storage/catalog/table_check.h"
#include "storage/table/work_areas.h"
#include "weighing/core/weighing_fixture.h"

namespace wb::maintenance_test {

using weighing_test::Row;

class MaintenanceTest : public weighing_test::WeighingTest {
 protected:
  void SetUp() override {
    WeighingTest::SetUp();
    oldSound_ = setSoundPlayer(&sound);
  }
  void TearDown() override { setSoundPlayer(oldSound_); }

  // A finished weighing of `day` numbered `ticket`.
  static Row weighing(const std::string& ticket, Date day, bool deleted = false, const char* stat = "2") {
    return {{"STAT", Value(stat)},      {"TICKET", Value(ticket)},   {"TRUCK", Value("80-" + ticket)},
            {"COMPANY", Value("F001")}, {"DAYIN", Value::date(day)}, {"TMIN", Value("08:00")},
            {"ACCOUNT", Value("1")},    {"AMOUNT", Value(100.0)},    {"*DELETED", Value(deleted)}};
  }

  // Every record with its mark, one line each, as the file holds them.
  std::string dump(const std::string& file) {
    std::string out;
    for (const Row& r : records(file)) {
      for (const auto& [name, v] : r) out += name + "=" + trim(v.toDisplay()) + ";";
      out += "\n";
    }
    return out;
  }

  // "" when the table and each of its index files verify; else the problems.
  std::string problems(const std::string& file) {
    const TableDef& t = *findTable(file);
    std::string out;
    for (const FileCheck& c : verifyCatalogTable(t, resolveFolder(vars().text(t.folderVar))))
      if (c.verdict != Verdict::Ok)
        out += c.path + " " + verdictName(c.verdict) + (c.problems.empty() ? "" : ": " + c.problems[0]) + "\n";
    return out;
  }

  std::string dataFile(const std::string& name) { return root_ + "/data/" + name; }
  std::string codeFile(const std::string& name) { return root_ + "/tables/" + name; }

  RecordingSoundPlayer sound;

 private:
  SoundPlayer* oldSound_ = nullptr;
};

}  // namespace wb::maintenance_test
