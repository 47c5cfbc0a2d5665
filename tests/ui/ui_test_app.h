#pragma once
// One QApplication per test process, made on first use so that listing the
// tests needs no display.

#include <QApplication>
#include <QByteArray>

namespace uitest {

inline void ensureApp() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace uitest
