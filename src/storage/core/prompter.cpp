/*
 * Decides which Prompter domain code talks to and supplies two implementations. The fallback
 * prints each message to stderr and answers every question No. The recording one, for tests, keeps
 * each message and answers from a queue. prompter() returns the installed object or the fallback;
 * setPrompter swaps the pointer without taking ownership.
 */
#include "prompter.h"

#include <cstdio>

#include "text.h"

namespace wb {

namespace {

class StderrPrompter : public Prompter {
 public:
  void info(const std::string& t, const std::string& title) override { say("info", t, title); }
  void alert(const std::string& t, const std::string& title) override { say("alert", t, title); }
  void stop(const std::string& t, const std::string& title) override { say("stop", t, title); }
  bool yesNo(const std::string& t, const std::string& title) override {
    say("question", t, title);
    return false;
  }
  bool noYes(const std::string& t, const std::string& title) override {
    say("question", t, title);
    return false;
  }
  void beep() override {}

 private:
  static void say(const char* kind, const std::string& t, const std::string& title) {
    // Title and text are converted from Windows-874 to UTF-8 so a terminal shows the Thai letters.
    std::fprintf(stderr, "[%s] %s: %s\n", kind, toUtf8(title).c_str(), toUtf8(t).c_str());
  }
};

StderrPrompter gDefaultPrompter;
Prompter* gPrompter = nullptr;

}  // namespace

Prompter& prompter() { return gPrompter ? *gPrompter : gDefaultPrompter; }

Prompter* setPrompter(Prompter* p) {
  Prompter* old = gPrompter;
  // Passing nullptr brings back the stderr fallback; keeping the returned pointer lets a test
  // restore the prompter it replaced.
  gPrompter = p;
  return old;
}

bool RecordingPrompter::next() {
  if (answers.empty()) return false;
  bool a = answers.front();
  // Erasing the front shifts the rest down, so answers are used in the order they were pushed.
  answers.erase(answers.begin());
  return a;
}

void RecordingPrompter::info(const std::string& t, const std::string& title) {
  messages.push_back({MessageKind::Info, t, title});
}
void RecordingPrompter::alert(const std::string& t, const std::string& title) {
  messages.push_back({MessageKind::Alert, t, title});
}
void RecordingPrompter::stop(const std::string& t, const std::string& title) {
  messages.push_back({MessageKind::Stop, t, title});
}
bool RecordingPrompter::yesNo(const std::string& t, const std::string& title) {
  // The question is recorded before it is answered, so it shows in messages even when the queue is
  // empty.
  messages.push_back({MessageKind::YesNo, t, title});
  return next();
}
bool RecordingPrompter::noYes(const std::string& t, const std::string& title) {
  messages.push_back({MessageKind::NoYes, t, title});
  return next();
}
void RecordingPrompter::beep() { ++beeps; }

}  // namespace wb
