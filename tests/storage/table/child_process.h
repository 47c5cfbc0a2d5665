#pragma once
// A forked child process running a test body, with a pipe each way. The
// child opens its own tables after fork() and reports through its exit
// status (98 for an exception, whose text goes to stderr) and the pipe.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

namespace wb::testing_support {

// Two one-way pipes between the test and one child.
class Child {
 public:
  explicit Child(const std::function<int(Child&)>& body) {
    if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild_[1]);
      ::close(toParent_[0]);
      int rc = 99;
      try {
        rc = body(*this);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        rc = 98;
      }
      std::fflush(nullptr);
      ::_exit(rc);
    }
    ::close(toChild_[0]);
    ::close(toParent_[1]);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  // Both sides: send one byte / wait up to `ms` (20 s) for one (false on
  // timeout; 0 only looks).
  void tell(char c = 'x') {
    int fd = pid_ == 0 ? toParent_[1] : toChild_[1];
    if (::write(fd, &c, 1) != 1) std::abort();
  }
  bool hear(int ms = 20000) {
    int fd = pid_ == 0 ? toChild_[0] : toParent_[0];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    char c;
    return ::read(fd, &c, 1) == 1;
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t pid() const { return pid_; }

 private:
  int toChild_[2];
  int toParent_[2];
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace wb::testing_support
