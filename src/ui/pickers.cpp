/*
 * Wraps the platform pickers in modal dialogs parented to defaultParent(), with their buttons
 * recaptioned by thaiButtons(). Each picker runs exec() and turns a cancel into an empty result.
 * The font and file choosers use Qt's own widgets, not the native dialogs, so a QDialogButtonBox
 * exists to recaption. chooseFile() always records the proposed name and first uses a one-shot
 * answer queued by setNextFileAnswer(), so tests need no dialog. Otherwise it remembers the folder
 * of the last choice for later calls that give none.
 */
#include "pickers.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "fonts.h"
#include "messages.h"
#include "print_qt.h"
#include "qt_text.h"
#include "storage/core/text.h"

namespace ui {

namespace {

// The outer layer says whether a test has queued an answer; the inner layer is that answer, where
// empty makes chooseFile() report a cancel. The next chooseFile() consumes it.
std::optional<std::optional<std::string>> gNextFile;
// Set before the queued answer is checked, so a test sees the name even when no dialog opens.
std::string gLastProposedName;

// Qt has no Thai translation: the standard buttons get the system's captions.
void thaiButtons(QDialogButtonBox* box) {
  // A dialog without a button box gives null here and is left alone. Open and Save get the same
  // caption as OK.
  if (!box) return;
  if (auto* b = box->button(QDialogButtonBox::Ok)) b->setText(qs(captionOk()));
  if (auto* b = box->button(QDialogButtonBox::Cancel)) b->setText(qs(captionCancel()));
  if (auto* b = box->button(QDialogButtonBox::Open)) b->setText(qs(captionOk()));
  if (auto* b = box->button(QDialogButtonBox::Save)) b->setText(qs(captionOk()));
}

}  // namespace

std::optional<wb::Date> pickDate(wb::Date start, const std::string& title) {
  QDialog dlg(defaultParent());
  dlg.setWindowTitle(qs(title.empty() ? wb::th("  เลือกวันที่") : title));
  dlg.setFont(screenFont());
  auto* cal = new QCalendarWidget(&dlg);
  cal->setLocale(QLocale(QLocale::Thai, QLocale::Thailand));
  cal->setGridVisible(true);
  QDate initial = QDate::currentDate();
  // kEmptyDate means no start date, so the calendar opens on today.
  if (start != wb::kEmptyDate) {
    wb::Ymd d = wb::splitDate(start);
    initial = QDate(d.year, d.month, d.day);
  }
  cal->setSelectedDate(initial);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  thaiButtons(box);
  QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // Double-click or Enter on a day accepts at once, like OK.
  QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(cal);
  layout->addWidget(box);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  QDate d = cal->selectedDate();
  return wb::makeDate(d.year(), d.month(), d.day());
}

std::optional<FontDesc> chooseFont(const FontDesc& initial, const std::string& title) {
  QFont f = makeFont(initial);
  // A zero height falls back to 10, and the sign of the stored height is dropped for display: -12
  // shows as 12.
  int size = initial.height != 0 ? std::abs(initial.height) : 10;
  f.setPointSize(size);
  QFontDialog dlg(f, defaultParent());
  dlg.setOption(QFontDialog::DontUseNativeDialog);
  dlg.setWindowTitle(qs(title.empty() ? wb::th("  เลือกรูปแบบอักษร") : title));
  thaiButtons(dlg.findChild<QDialogButtonBox*>());
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  QFont chosen = dlg.selectedFont();
  FontDesc out = initial;
  out.face = chosen.family().toStdString();
  // pointSize() is -1 for a font sized in pixels; the shown size is then kept. Only face, size and
  // styles are written over a copy of initial, so every other field, such as the width, comes back
  // unchanged.
  out.height = -(chosen.pointSize() > 0 ? chosen.pointSize() : size);
  out.bold = chosen.bold();
  out.italic = chosen.italic();
  out.underline = chosen.underline();
  return out;
}

bool printerSetup() {
  QPrintDialog dlg(&sharedPrinter(), defaultParent());
  dlg.setWindowTitle(qs(wb::th("  ตั้งค่าเครื่องพิมพ์")));
  // Changes land directly in sharedPrinter(). The dialog also offers printing to a file and the
  // page-size choice.
  dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  thaiButtons(dlg.findChild<QDialogButtonBox*>());
  return dlg.exec() == QDialog::Accepted;
}

std::optional<std::string> chooseFile(const std::string& title, const std::string& folder, const std::string& filter,
                                      bool save, const std::string& proposedName, bool confirmOverwrite) {
  gLastProposedName = proposedName;
  if (gNextFile) {
    auto answer = *gNextFile;
    gNextFile.reset();
    return answer;
  }
  // Without a folder of its own the dialog opens where the operator last saved
  // or opened a file, else in their documents, never in the program's folder.
  static QString lastFolder;
  QString start = QString::fromStdString(folder);
  if (start.isEmpty()) start = lastFolder;
  if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Any start folder that does not exist gives way to the home folder, including one the caller
  // named.
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  QFileDialog dlg(defaultParent(), qs(title), start, qs(filter));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!proposedName.empty()) dlg.selectFile(QString::fromStdString(proposedName));
  // DontConfirmOverwrite is the inverse of confirmOverwrite and only matters in save mode.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  thaiButtons(dlg.findChild<QDialogButtonBox*>());
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dlg.selectedFiles().front();
  // Remembered only when the caller gave no folder, so a caller's own folder never becomes the
  // default for other calls.
  if (folder.empty()) lastFolder = QFileInfo(chosen).absolutePath();
  return chosen.toStdString();
}

void setNextFileAnswer(std::optional<std::string> answer) { gNextFile = std::move(answer); }

std::string lastProposedFileName() { return gLastProposedName; }

}  // namespace ui
