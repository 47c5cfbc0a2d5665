#pragma once
// Several workstations (processes) at once: forked children that open
// their screen, wait until every one has, then work at the same moment.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "storage/core/prompter.h"
#include "storage/table/work_areas.h"

namespace wb::money_test {

// Forks `count` children; child i runs `open(i)` (false: exit 10), then,
// once all are open, `work(i)`, and exits with its status; a child's
// prompter answers Yes to everything. Expects every child to exit with 0.
// REQUIRES: no table open.
template <class Open, class F>
void atOnce(int count, Open&& open, F&& work) {
  static RecordingPrompter own;
  areas().closeAll();
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      ::close(ready[0]);
      int status = 0;
      try {
        setPrompter(&own);
        own.answers.assign(100000, true);
        status = open(i) ? 0 : 10;
      } catch (...) {
        status = 11;
      }
      (void)!::write(ready[1], "x", 1);
      char c;
      (void)!::read(go[0], &c, 1);
      if (!status) {
        try {
          status = work(i);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "station %d: %s\n", i, e.what());
          status = 12;
        } catch (...) {
          status = 12;
        }
      }
      ::_exit(status);
    }
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(ready[1]);
  char c;
  for (int i = 0; i < count; ++i) (void)!::read(ready[0], &c, 1);
  ::close(ready[0]);
  ::close(go[1]);
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << WEXITSTATUS(status);
  }
}

}  // namespace wb::money_test
