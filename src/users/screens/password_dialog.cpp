/*
 * PASSUSER runs a modal password change for the current employee record and does nothing when
 * there is none. Three secret store variables are blanked to the password width, bound to hidden
 * entries, and handed to changePassword on the OK button. Each outcome is reported with a tone and
 * an alert, or by moving the focus. The shared `leaving` flag switches off the not-blank checks
 * once the dialog is being left, so cancelling or closing never gets stuck in an empty entry. The
 * variables are erased after the dialog closes, whatever the outcome.
 */
#include "password_dialog.h"

#include <string>

#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/sound.h"
#include "users/account_rules.h"
#include "users/login.h"

namespace wb {

namespace {

// The short 900 Hz tone of the password messages (one clock tick).
void passwordTone() { ui::sound().tone(900, 55); }

// Every password message sounds the tone first, then shows a modal alert under the password title.
void tell(const char* text) {
  passwordTone();
  prompter().alert(th(text), th(kTitlePassword));
}

}  // namespace

void PASSUSER() {
  const EmployeeRecord e = currentEmployee();
  if (!e.present) return;
  const char* names[] = {kVarOldPassword, kVarNewPassword, kVarRepeatPassword};
  // Starting from spaces of the full width gives each entry its whole length and an empty trimmed
  // value.
  const std::string blank(kPasswordWidth, ' ');
  for (const char* n : names) {
    vars().markSecret(n);
    vars().set(n, blank);
  }

  bool leaving = false;
  {
    ui::Dialog d("  " + trim(e.code) + " - " + trim(e.name), 280, 170);
    // The assignment yields true, so closing the window is always allowed and also sets `leaving`
    // for the validators.
    d.canClose([&] { return leaving = true; });
    // Builds one validator per variable: it passes when the dialog is being left or the trimmed
    // text is not empty.
    auto notBlank = [&leaving](const char* var) {
      return [&leaving, var] { return leaving || !trim(vars().text(var)).empty(); };
    };
    d.label(10, 20, th("รหัสเ&ดิม"));
    d.entry(10, 70, 50, 11, kVarOldPassword, "!!!!!!").password().valid(notBlank(kVarOldPassword));
    d.label(25, 20, th("รหัสใ&หม่"));
    auto& newEntry = d.entry(25, 70, 50, 11, kVarNewPassword, "!!!!!!").password().valid(notBlank(kVarNewPassword));
    d.label(40, 20, th("&ทวนรหัสใหม่"));
    d.entry(40, 70, 50, 11, kVarRepeatPassword, "!!!!!!").password().valid(notBlank(kVarRepeatPassword));
    d.button(60, 30, 30, 12, th("&ตกลง"), [&] {
      // NoRecord is the guarded call's fallback value. Its case does nothing, so a failed change
      // leaves the dialog open.
      const PasswordChange r = runGuarded(
          [&] {
            return changePassword(vars().text(kVarOldPassword), vars().text(kVarNewPassword),
                                  vars().text(kVarRepeatPassword));
          },
          PasswordChange::NoRecord, true, true);
      switch (r) {
        case PasswordChange::RepeatDiffers: tell(kMsgRepeatDiffers); break;
        case PasswordChange::WrongOld: tell(kMsgWrongOld); break;
        case PasswordChange::BlankNew:
          // As a blank entry does: the focus goes where the password is missing.
          ui::sound().beep();
          newEntry.setFocus(Qt::OtherFocusReason);
          break;
        case PasswordChange::Changed:
          tell(kMsgPasswordChanged);
          // Set before end() so that no entry's validator can block the closing.
          leaving = true;
          d.end(1);
          break;
        case PasswordChange::NoRecord: break;
      }
    });
    auto& cancel = d.button(60, 80, 30, 12, th("&ยกเลิก"), [&] {
      leaving = true;
      d.end(0);
    });
    // With no focus, clicking Cancel never leaves an entry first, so that entry's validation does
    // not run.
    cancel.setFocusPolicy(Qt::NoFocus);
    d.exec();
  }
  // Runs after the dialog's scope has ended, so the secret buffers outlive the dialog in neither
  // the OK nor the Cancel path.
  for (const char* n : names) vars().erase(n);
}

}  // namespace wb
