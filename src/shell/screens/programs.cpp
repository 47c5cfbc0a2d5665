/*
 * Starts external programs directly, without a shell. startProgram splits a setting the way a
 * command line is quoted and starts its first word detached, passing the rest of the setting and
 * then the extra arguments. startDesktopProgram tries the setting first, then the desktop's
 * program for a category or MIME type, and tells the user when neither starts. startCalculator and
 * startEditor are its two callers.
 */
#include "programs.h"

#include <QProcess>
#include <QStringList>

#include "shell/core/desktop_apps.h"
#include "shell/core/settings.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"

namespace wb {

bool startProgram(const std::string& setting, const std::vector<std::string>& extraArgs) {
  QStringList parts = QProcess::splitCommand(ui::qs(trim(setting)));
  // An empty or blank setting yields no parts, so the call returns false and the desktop fallback
  // runs.
  if (parts.isEmpty()) return false;
  const QString program = parts.takeFirst();
  for (const std::string& a : extraArgs) parts.append(QString::fromStdString(a));
  return QProcess::startDetached(program, parts);
}

namespace {

// The setting's program, else the desktop's; says so when there is none.
bool startDesktopProgram(const char* global, std::string_view category, std::string_view mimeType,
                         const std::vector<std::string>& extraArgs, const char* missingUtf8) {
  if (startProgram(settingText(global), extraArgs)) return true;
  std::vector<std::string> words = desktopProgram(desktopFolders(), category, mimeType);
  if (!words.empty()) {
    const QString program = QString::fromStdString(words.front());
    QStringList args;
    // The first word of the desktop entry is the program; its other words come before extraArgs.
    for (std::size_t i = 1; i < words.size(); ++i) args.append(QString::fromStdString(words[i]));
    for (const std::string& a : extraArgs) args.append(QString::fromStdString(a));
    if (QProcess::startDetached(program, args)) return true;
  }
  // Also reached when a desktop program is found but fails to start.
  prompter().info(th(missingUtf8), th(kTitlePrograms));
  return false;
}

}  // namespace

bool startCalculator() { return startDesktopProgram("CCALCULATOR", "Calculator", {}, {}, kMsgNoCalculator); }

bool startEditor(const std::string& file) {
  std::vector<std::string> extra;
  // An empty file name adds no argument, so the editor opens with no file.
  if (!file.empty()) extra.push_back(file);
  return startDesktopProgram("CEDITOR", "TextEditor", "text/plain", extra, kMsgNoEditor);
}

}  // namespace wb
