/*
 * Loads Qt's Thai catalogues from Qt's translations folder, each into its own translator owned by
 * the application; a catalogue that fails to load or install is deleted again, and the result says
 * whether any took.
 */
#include "qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool installQtThai() {
  bool any = false;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase_th", "qt_th"}) {
    auto* t = new QTranslator(QCoreApplication::instance());
    if (t->load(QString::fromLatin1(catalogue), folder) && QCoreApplication::installTranslator(t)) {
      any = true;
    } else {
      delete t;
    }
  }
  return any;
}

}  // namespace ui
