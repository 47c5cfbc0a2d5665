#pragma once
// Message boxes with the system's titles and Thai button captions (Qt ships
// no Thai translation), and the prompter the domain code speaks through.
// Texts are Windows-874 bytes. Every box shown is first reported to the
// box listener (the robot records them there). A box is at least as wide
// as its title needs.

#include <functional>
#include <string>
#include <vector>

#include "storage/core/prompter.h"

class QWidget;

namespace ui {

// Button captions, Windows-874.
const std::string& captionOk();      // "ตกลง"
const std::string& captionYes();     // "ใช่"
const std::string& captionNo();      // "ไม่ใช่"
const std::string& captionCancel();  // "ยกเลิก"

void info(const std::string& text, const std::string& title);
void alert(const std::string& text, const std::string& title);
void stop(const std::string& text, const std::string& title);
// Yes is the default button.
bool yesNo(const std::string& text, const std::string& title);
// No is the default button.
bool noYes(const std::string& text, const std::string& title);

// A box with any buttons (captions Windows-874, "&" marks allowed). Returns
// the index of the button pressed; `escapeButton` is returned when the box
// is closed otherwise. `icon` is Info, Alert or Stop (questions: YesNo).
int ask(wb::MessageKind icon, const std::string& text, const std::string& title,
        const std::vector<std::string>& buttons, int defaultButton, int escapeButton);

struct BoxRecord {
  wb::MessageKind kind;
  std::string title;
  std::string text;
};
using BoxListener = std::function<void(const BoxRecord&)>;
// Installs the listener told of every box; returns the old one.
BoxListener setBoxListener(BoxListener listener);

// The domain's Prompter as real boxes; beep() goes to sound().
class BoxPrompter : public wb::Prompter {
 public:
  void info(const std::string& text, const std::string& title) override;
  void alert(const std::string& text, const std::string& title) override;
  void stop(const std::string& text, const std::string& title) override;
  bool yesNo(const std::string& text, const std::string& title) override;
  bool noYes(const std::string& text, const std::string& title) override;
  void beep() override;
};

// The window a new dialog or box belongs to: the active modal dialog, else
// the active window.
QWidget* defaultParent();

}  // namespace ui
