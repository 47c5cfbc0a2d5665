#include "programs.h"

#include <QProcess>
#include <QStringList>

#include "shell/core/settings.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"

namespace wb {

bool startProgram(const std::string& setting, const std::vector<std::string>& extraArgs) {
  QStringList parts = QProcess::splitCommand(ui::qs(trim(setting)));
  if (parts.isEmpty()) return false;
  const QString program = parts.takeFirst();
  for (const std::string& a : extraArgs) parts.append(QString::fromStdString(a));
  return QProcess::startDetached(program, parts);
}

bool startCalculator() { return startProgram(settingText("CCALCULATOR")); }

bool startEditor(const std::string& file) {
  if (file.empty()) return startProgram(settingText("CEDITOR"));
  return startProgram(settingText("CEDITOR"), {file});
}

}  // namespace wb
