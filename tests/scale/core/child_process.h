#pragma once
// Starting the built tools from a test: the simulator in the background
// (its first output line is the terminal path), a command to completion.

#include <sys/types.h>

#include <string>
#include <vector>

namespace wbtest {

// wbsys-indicator with `args`, stopped (SIGTERM, then waited for) when the
// object goes. path() is empty when it did not start within 5 seconds.
class Indicator {
 public:
  explicit Indicator(const std::vector<std::string>& args);
  ~Indicator();
  Indicator(const Indicator&) = delete;
  Indicator& operator=(const Indicator&) = delete;
  const std::string& path() const { return path_; }
  // Stops it now; returns its exit status (-1 when it did not exit itself).
  int stop();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string path_;
};

struct RunResult {
  int status = -1;  // exit status, -1 when killed or not started
  std::string output;
};
// Runs `argv` to completion and collects its standard output.
RunResult run(const std::vector<std::string>& argv);

// A temporary file with `text`, removed when the object goes.
class TempFile {
 public:
  TempFile(const std::string& text, const char* suffix = "");
  ~TempFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace wbtest
