// Views of files: they show what another descriptor writes at once, refuse
// what they do not cover, and a file cut shorter under one is answered by
// read() instead of ending the process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdlib>
#include <string>

#include "storage/core/file_system.h"
#include "support/scratch_dir.h"

namespace wb {
namespace {

class FileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "F.BIN";
    writer_ = fs().open(path_, kOpenReadWrite | kOpenCreate);
    reader_ = fs().open(path_, kOpenRead);
    ASSERT_GE(writer_, 0);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    fs().close(writer_);
    fs().close(reader_);
  }
  static FileSystem& fs() { return posixFileSystem(); }
  std::unique_ptr<FileView> viewOf(std::uint64_t n) { return fs().view(reader_, n); }

  test::ScratchDir dir_;
  std::string path_;
  int writer_ = -1;
  int reader_ = -1;
};

TEST_F(FileViewTest, ShowsAnotherDescriptorsWritesAtOnceAndRefusesWhatItDoesNotCover) {
  ASSERT_TRUE(writeFully(writer_, "abcdefgh", 8, 0));
  auto v = viewOf(8);
  if (!v) GTEST_SKIP() << "this folder's file system gives no views";
  ASSERT_GE(v->size(), 8u);
  char got[9] = {};
  ASSERT_TRUE(v->read(got, 8, 0));
  EXPECT_STREQ(got, "abcdefgh");
  for (const char* change : {"XY", "ZW"}) {
    ASSERT_TRUE(writeFully(writer_, change, 2, 3));
    ASSERT_TRUE(v->read(got, 8, 0));
    EXPECT_EQ(std::string(got, 8), std::string("abc") + change + "fgh");
  }
  EXPECT_FALSE(v->read(got, 2, v->size() - 1));
  EXPECT_FALSE(v->read(got, 1, v->size()));
}

TEST_F(FileViewTest, AFileCutShorterIsLeftToReadWithoutEndingTheProcess) {
  const std::string pages(3 * 4096, 'a');
  ASSERT_TRUE(writeFully(writer_, pages.data(), pages.size(), 0));
  auto v = viewOf(pages.size());
  if (!v) GTEST_SKIP() << "this folder's file system gives no views";
  char got[4] = {};
  ASSERT_TRUE(v->read(got, 1, pages.size() - 1));
  ASSERT_EQ(fs().truncate(writer_, 10), 0);
  EXPECT_FALSE(v->read(got, 1, pages.size() - 1));  // its page is gone from the file
  EXPECT_FALSE(v->read(got, 4, 0));                 // and the view answers no more
  ASSERT_EQ(fs().read(reader_, got, 4, 0), 4);
  EXPECT_EQ(std::string(got, 4), "aaaa");
}

// A fault outside every view still ends the process, as it would without
// views: it is not taken for a view's and retried for ever.
TEST_F(FileViewTest, OtherMappingsFaultAsBefore) {
  ASSERT_TRUE(writeFully(writer_, "x", 1, 0));
  auto v = viewOf(1);
  if (!v) GTEST_SKIP() << "this folder's file system gives no views";
  EXPECT_EXIT(
      {
        void* m = ::mmap(nullptr, 2 * 4096, PROT_READ, MAP_SHARED, reader_, 0);
        if (m == MAP_FAILED) std::_Exit(3);
        volatile const char* beyond = static_cast<const char*>(m) + 4096;
        std::_Exit(*beyond);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace wb
