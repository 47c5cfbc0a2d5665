/*
 * Starts the built tools as child processes whose standard output arrives on a pipe. spawn makes a
 * close-on-exec pipe and forks; the child puts the write end on stdout and execs argv[0] as a
 * path. Indicator runs the simulator and takes its first output line, waited for up to five
 * seconds, as path(); stop or the destructor sends SIGTERM, reaps the child and closes the pipe.
 * run reads output to end of file and then waits for the exit status, and TempFile creates a
 * uniquely named file under /tmp and removes it when destroyed.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace wbtest {

namespace {

// fork + exec with stdout on a pipe; returns the pid, -1 on failure.
pid_t spawn(const std::vector<std::string>& argv, int* out) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on the new descriptor, so stdout survives execv while both pipe
    // ends close.
    dup2(fds[1], 1);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    // _exit skips the parent's atexit handlers and stdio flushing in the child; 127 marks a failed
    // exec.
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  *out = fds[0];
  return pid;
}

}  // namespace

Indicator::Indicator(const std::vector<std::string>& args) {
  std::vector<std::string> argv{WBSYS_INDICATOR};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = spawn(argv, &out_);
  if (pid_ < 0) return;
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out_, POLLIN, 0};
    // The 100 ms poll lets the loop recheck the deadline. Timeouts and poll errors just go round
    // again.
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    // End of file or a read error ends the wait with path_ still empty.
    if (::read(out_, &c, 1) != 1) break;
    if (c == '\n') {
      path_ = line;
      break;
    }
    line += c;
  }
}

int Indicator::stop() {
  int result = -1;
  // pid_ is set to -1 afterwards, so the destructor's later call does nothing.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
    // A child killed by SIGTERM did not exit, so the result stays -1.
    if (WIFEXITED(st)) result = WEXITSTATUS(st);
    pid_ = -1;
  }
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  return result;
}

Indicator::~Indicator() { stop(); }

RunResult run(const std::vector<std::string>& argv) {
  RunResult r;
  int out = -1;
  pid_t pid = spawn(argv, &out);
  if (pid < 0) return r;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out, buf, sizeof buf)) > 0) r.output.append(buf, static_cast<std::size_t>(n));
  ::close(out);
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

TempFile::TempFile(const std::string& text, const char* suffix) {
  std::string tmpl = std::string("/tmp/wbsys-scale-XXXXXX") + suffix;
  // The suffix's length tells mkstemps how many trailing characters to keep after the XXXXXX.
  int fd = mkstemps(tmpl.data(), static_cast<int>(std::string(suffix).size()));
  if (fd < 0) return;
  path_ = tmpl;
  // path() is empty when the file could not be created or fully written.
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) path_.clear();
  ::close(fd);
}

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace wbtest
