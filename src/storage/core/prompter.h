#pragma once
// How domain code speaks to the operator. The user interface implements it
// with real message boxes; tests record what was said and answer from a
// script. Texts are Windows-874 bytes.

#include <string>
#include <vector>

namespace wb {

enum class MessageKind { Info, Alert, Stop, YesNo, NoYes };

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void info(const std::string& text, const std::string& title) = 0;
  virtual void alert(const std::string& text, const std::string& title) = 0;
  virtual void stop(const std::string& text, const std::string& title) = 0;
  // Yes/No with Yes as the default button.
  virtual bool yesNo(const std::string& text, const std::string& title) = 0;
  // No/Yes: the same question with No as the default button.
  virtual bool noYes(const std::string& text, const std::string& title) = 0;
  virtual void beep() = 0;
};

// The prompter in force. Without an installed one, a recording prompter
// that answers No and writes the texts to stderr.
Prompter& prompter();
Prompter* setPrompter(Prompter* p);  // not owned; returns the old one

// A prompter for tests: records every message and answers questions from a
// queue (No when the queue is empty).
class RecordingPrompter : public Prompter {
 public:
  struct Message {
    MessageKind kind;
    std::string text;
    std::string title;
  };
  std::vector<Message> messages;
  std::vector<bool> answers;  // consumed from the front
  int beeps = 0;

  void info(const std::string& text, const std::string& title) override;
  void alert(const std::string& text, const std::string& title) override;
  void stop(const std::string& text, const std::string& title) override;
  bool yesNo(const std::string& text, const std::string& title) override;
  bool noYes(const std::string& text, const std::string& title) override;
  void beep() override;

 private:
  bool next();
};

}  // namespace wb
