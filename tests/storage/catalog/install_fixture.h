#pragma once
// A scratch installation for tests that open tables the system's way: the
// folders CDRV1 (tables/) and CDRV2 (data/) in a temporary folder, the
// storage plug-ins installed, a recording prompter, an error handler that
// turns Quit into a test failure, and other processes that hold a table.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/storage_init.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_table.h"
#include "storage/table/work_areas.h"
#include "support/quit_throws.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"

namespace wb::install_test {

using test::QuitThrows;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    tables_ = root_ + "/tables/";
    data_ = root_ + "/data/";
    std::filesystem::create_directories(tables_);
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(root_ + "/work");
    vars().set("CDRV1", tables_);
    vars().set("CDRV2", data_);
    vars().set("CDRV4", root_ + "/work/");
    initStorage();
  }

  // Creates a catalog table in its folder.
  const TableDef& create(const std::string& file) {
    const TableDef* t = findTable(file);
    EXPECT_NE(t, nullptr) << file;
    createCatalogTable(*t, folderOf(*t));
    return *t;
  }
  std::string folderOf(const TableDef& t) const { return t.folderVar == "CDRV1" ? tables_ : data_; }
  std::string pathOf(const std::string& file) const {
    const TableDef* t = findTable(file);
    return folderOf(*t) + file;
  }

  // Appends records, each a map of field name to value, keeping the index
  // files of the catalog up to date.
  void addRecords(const std::string& file, const std::vector<std::map<std::string, Value>>& rows) {
    const TableDef* t = findTable(file);
    WorkAreas& w = areas();
    w.select(0);
    ASSERT_TRUE(w.open(folderOf(*t) + t->file, "FILL", OpenMode::Exclusive));
    for (const IndexDef& idx : t->indexes) w.cur().orderListAdd(folderOf(*t) + idx.file);
    for (const auto& row : rows) {
      ASSERT_TRUE(w.cur().appendBlank());
      for (const auto& [name, value] : row) w.cur().setField(name, value);
    }
    w.commitAll();
    w.close("FILL");
  }

  std::string root_, tables_, data_;
  RecordingPrompter said;

 private:
  // Destroyed bottom-up: the work areas close before the handlers go back
  // and the folder goes last.
  test::ScratchDir scratch_{"wbinst"};
  QuitThrows handler_;
  test::ScopedPrompter prompter_{&said};
  test::ScopedErrorHandler errors_{&handler_};
  test::ScopedProcessState state_;
};

// Another workstation: a child process that opens a table and holds it (or
// one of its locks) until killed or until `holdFor` has passed. The
// constructor returns once the child holds it. REQUIRES: this process has
// no table open (a forked child would share its open files).
class OtherStation {
 public:
  enum class Hold { Exclusive, RecordLock, FileLock };

  OtherStation(const std::string& dbfPath, Hold what, std::chrono::milliseconds holdFor = std::chrono::hours(1)) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      char ok = '0';
      std::unique_ptr<DbfTable> t;
      try {
        t = DbfTable::open(dbfPath, what == Hold::Exclusive ? OpenMode::Exclusive : OpenMode::Shared);
        if (t && what == Hold::RecordLock)
          ok = t->lockRecord(1) ? '1' : '0';
        else if (t && what == Hold::FileLock)
          ok = t->lockFile() ? '1' : '0';
        else if (t)
          ok = '1';
      } catch (...) {}
      (void)!::write(fds[1], &ok, 1);
      std::this_thread::sleep_for(holdFor);
      ::_exit(0);
    }
    ::close(fds[1]);
    char c = '0';
    (void)!::read(fds[0], &c, 1);
    ::close(fds[0]);
    holding_ = c == '1';
  }
  ~OtherStation() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

inline double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

inline ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace wb::install_test
