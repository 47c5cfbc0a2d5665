/*
 * Shows a report in a modal preview that fills while the report is still being laid out, and
 * provides the DocumentOutput that feeds it. begin opens the user's spool in CDRV4 and returns a
 * SpoolPrintJob whose per-page callback creates the dialog on the first page and tells it of later
 * pages. The callback also lets queued input run now and then. finished marks the dialog complete,
 * runs a print, PDF or CSV request that was deferred until then, and blocks until the dialog is
 * closed. A page is painted only when it is shown or rendered to the printer or a PDF.
 */
#include "report_preview.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "documents/printer_choice.h"
#include "reports/report_csv.h"
#include "reports/report_run.h"
#include "reports/report_spool.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/fonts.h"
#include "ui/messages.h"
#include "ui/pickers.h"
#include "ui/print_qt.h"
#include "ui/qt_text.h"

namespace wb {

namespace {

// Set by setReportOutput, which hands back the previous value so the caller can restore it.
DocumentOutput* gOverride = nullptr;

const char* const kPrintTitle = "  ส่วนการพิมพ์";
const char* const kCannotPrint = "ไม่สามารถพิมพ์ได้";

// How often the preview takes input while pages are still being laid out;
// a report laid out within the first wait opens its preview finished.
constexpr int kEventsEveryMs = 40;
// Example: while pages finish within the first 250 ms no input is taken; after that, input runs at
// most once per 40 ms.
constexpr int kFirstEventsMs = 250;

}  // namespace

class ReportPreviewDialog : public QDialog {
 public:
  ReportPreviewDialog(const ReportSpool& spool, int dpi, int width, int height, const std::string& title,
                      std::string stem, int level, const ReportCsv* csv)
      : QDialog(ui::defaultParent()),
        spool_(spool),
        dpi_(dpi),
        width_(width),
        height_(height),
        stem_(std::move(stem)),
        csv_(csv) {
    setWindowTitle(ui::qs(th(kPreviewTitle) + (title.empty() ? std::string() : " - " + title)));
    setFont(ui::screenFont());
    setModal(true);
    // Wide enough for a whole line of the page where the screen allows, so
    // that a report's right-hand columns need no scrolling.
    const QRect room = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 900, 700);
    // Page width plus 60, never below 900 and at most the screen width; height the screen less 40,
    // kept between 700 and 1000. Example: a 1200-dot page on a 1920-wide screen gives 1260.
    resize(std::clamp(width + 60, 900, std::max(900, room.width())), std::clamp(room.height() - 40, 700, 1000));
    auto* buttons = new QHBoxLayout;
    auto add = [&](const std::string& caption, auto fn, bool on = true) {
      auto* b = new QPushButton(ui::qs(caption), this);
      // Keeps Enter from pressing one of these buttons.
      b->setAutoDefault(false);
      b->setEnabled(on);
      connect(b, &QPushButton::clicked, this, fn);
      buttons->addWidget(b);
      return b;
    };
    // Below level 2 only the page buttons and Close work; CSV also needs a ReportCsv.
    const bool full = level >= 2;
    add(
        th("&พิมพ์"), [this] { whenComplete([this] { print(); }); }, full);
    add(
        th(kSavePdf), [this] { whenComplete([this] { savePdf(); }); }, full);
    add(
        th(kSaveCsv), [this] { whenComplete([this] { saveCsv(); }); }, full && csv_);
    add(th("<"), [this] { turn(page_ - 1); });
    add(th(">"), [this] { turn(page_ + 1); });
    count_ = new QLabel(this);
    count_->setObjectName(QString::fromLatin1(kPreviewCountName));
    buttons->addWidget(count_);
    buttons->addStretch();
    add(th("&ปิด"), [this] { accept(); });
    view_ = new QLabel(this);
    view_->setObjectName(QString::fromLatin1(kPreviewPageName));
    view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(view_);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    // Page Down and Page Up turn pages rather than scroll within one.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(scroll, 1);
    // With no page shown yet this shows the first page, if the spool has one.
    grew();
  }

  // More pages are in the spool.
  void grew() {
    if (page_ < 0)
      turn(0);
    else
      showCount();
  }

  // The last page is in the spool: what the operator asked for meanwhile
  // runs now.
  void complete() {
    complete_ = true;
    showCount();
    // pending_ is emptied before it runs, so a second complete() cannot repeat it; a closed dialog
    // runs nothing.
    if (auto fn = std::exchange(pending_, nullptr); fn && !closed_) fn();
  }

  bool closed() const { return closed_; }
  bool produced() const { return produced_; }

  // Shows the dialog (if it is not yet) and waits until it is closed.
  void waitClosed() {
    // done() has already run, so finished will not come again.
    if (closed_) return;
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    if (!isVisible()) show();
    loop.exec();
  }

  void done(int r) override {
    // ReportPreviewOutput reads closed_ while the report is still being laid out.
    closed_ = true;
    QDialog::done(r);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_PageDown: turn(page_ + 1); return;
      case Qt::Key_PageUp: turn(page_ - 1); return;
      case Qt::Key_Home:
        // Only Ctrl+Home and Ctrl+End jump; the plain keys go on to QDialog.
        if (e->modifiers() & Qt::ControlModifier) return turn(0);
        break;
      case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) return turn(spool_.pages() - 1);
        break;
      default: break;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  void whenComplete(std::function<void()> fn) {
    // Only the latest request is kept; an earlier one waiting is replaced.
    if (complete_)
      fn();
    else
      pending_ = std::move(fn);
  }

  void showCount() {
    count_->setText(QStringLiteral("%1 / %2%3")
                        .arg(page_ + 1)
                        .arg(spool_.pages())
                        .arg(complete_ ? QString() : QStringLiteral("...")));
  }

  // Draws page `n` only now: a long report costs nothing for the pages
  // nobody looks at.
  void turn(int n) {
    // An empty spool has no page to draw.
    if (spool_.pages() == 0) return;
    // Clamped, so going back from the first page or forward from the last redraws the same page.
    page_ = std::clamp(n, 0, spool_.pages() - 1);
    QImage img(width_, height_, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Dots per metre are dots per inch divided by 0.0254 m, rounded; 300 dpi gives 11811.
    const int dpm = static_cast<int>(dpi_ / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    {
      // The painter is closed at the end of the block, before the image becomes a pixmap.
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      ui::paintPage(p, spool_.page(page_), img, dpi_);
    }
    view_->setPixmap(QPixmap::fromImage(img));
    showCount();
  }

  // Every page onto `device`, one at a time from the spool.
  bool render(QPagedPaintDevice& device) const {
    QPainter p;
    if (!p.begin(&device)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < spool_.pages(); ++i) {
      // A new page only between pages, so no blank sheet comes first.
      if (i > 0) device.newPage();
      ui::paintPage(p, spool_.page(i), device, dpi_);
    }
    return p.end();
  }

  void print() {
    QPrinter& printer = ui::sharedPrinter();
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // Set after the dialog so spool coordinates, laid out at dpi_, map one to one onto the
    // printer.
    printer.setResolution(dpi_);
    if (render(printer))
      produced_ = true;
    else
      ui::stop(th(kCannotPrint), th(kPrintTitle));
  }

  void savePdf() {
    auto path = ui::chooseFile(th(kSavePdf), {}, "PDF (*.pdf)", true, toUtf8(stem_) + ".pdf");
    if (!path) return;
    QString file = QString::fromStdString(*path);
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QLatin1String(".pdf");
    bool ok = false;
    {
      QPdfWriter pdf(file);
      pdf.setResolution(dpi_);
      pdf.setPageLayout(ui::sharedPrinter().pageLayout());
      pdf.setCreator(QStringLiteral("wbsys"));
      pdf.setTitle(windowTitle());
      ok = render(pdf);
    }
    // An empty file counts as a failure even when rendering reported success.
    if (ok && QFileInfo(file).size() > 0)
      produced_ = true;
    else
      ui::stop(th("ไม่สามารถบันทึกแฟ้ม PDF ได้"), th(kPrintTitle));
  }

  void saveCsv() {
    auto path = ui::chooseFile(th(kSaveCsv), {}, "CSV (*.csv)", true, toUtf8(stem_) + ".csv");
    if (!path) return;
    std::string file = *path;
    // The extension test ignores case; a name shorter than four characters always gets ".csv".
    if (file.size() < 4 || upper(file.substr(file.size() - 4)) != ".CSV") file += ".csv";
    if (csv_->save(file))
      produced_ = true;
    else
      ui::stop(th("ไม่สามารถบันทึกแฟ้ม CSV ได้"), th(kPrintTitle));
  }

  const ReportSpool& spool_;
  int dpi_, width_, height_;
  std::string stem_;
  const ReportCsv* csv_;
  QLabel* view_ = nullptr;
  QLabel* count_ = nullptr;
  // -1 until the first page is shown.
  int page_ = -1;
  bool complete_ = false;
  bool closed_ = false;
  bool produced_ = false;
  std::function<void()> pending_;
};

ReportPreviewOutput::ReportPreviewOutput(int level, const ReportCsv* csv) : level_(level), csv_(csv) {}

ReportPreviewOutput::~ReportPreviewOutput() = default;

std::unique_ptr<PrintJob> ReportPreviewOutput::begin(const std::string&, const DocumentInfo& doc) {
  // Any preview from an earlier report is discarded before the new spool is opened.
  dialog_.reset();
  doc_ = doc;
  spool_ =
      std::make_unique<ReportSpool>(reportSpoolPath(resolveFolder(vars().text("CDRV4")), trim(vars().text("CUSER"))));
  if (!spool_->ok()) {
    // A busy spool is told as the definition being in use; any other failure as printing being
    // impossible.
    if (spool_->busy())
      ui::stop(th(kMsgDefinitionInUse), th(kReportFormTitle));
    else
      ui::stop(th(kCannotPrint), th(kPrintTitle));
    spool_.reset();
    return nullptr;
  }
  // The printable area of the process's printer, in the dots reports are
  // laid out in, so the preview, the PDF and the paper agree.
  const QRect area = ui::sharedPrinter().pageLayout().paintRectPixels(kDocumentDpi);
  // sinceBegin_ delays the first taking of input; sinceEvents_ spaces out the later ones.
  sinceBegin_.start();
  sinceEvents_.start();
  return std::make_unique<SpoolPrintJob>(*spool_, kDocumentDpi, area.width(), area.height(),
                                         [this](int pages) { pageDone(pages); });
}

void ReportPreviewOutput::pageDone(int pages) {
  // The first page creates the dialog and shows it without a modal loop, so laying out goes on.
  if (!dialog_) {
    const QRect area = ui::sharedPrinter().pageLayout().paintRectPixels(kDocumentDpi);
    dialog_ = std::make_unique<ReportPreviewDialog>(*spool_, kDocumentDpi, area.width(), area.height(), doc_.name,
                                                    doc_.name, level_, csv_);
    dialog_->show();
  } else if (pages > 0) {
    dialog_->grew();
  }
  keepResponsive();
}

void ReportPreviewOutput::keepResponsive() {
  // Input runs only while the dialog is open, once the first wait is over and at least
  // kEventsEveryMs have passed since the last time.
  if (!dialog_ || dialog_->closed() || sinceBegin_.elapsed() < kFirstEventsMs ||
      sinceEvents_.elapsed() < kEventsEveryMs)
    return;
  QApplication::processEvents();
  sinceEvents_.restart();
}

bool ReportPreviewOutput::closed() const { return dialog_ && dialog_->closed(); }

bool ReportPreviewOutput::produced() const { return dialog_ && dialog_->produced(); }

void ReportPreviewOutput::finished(PrintJob&, const DocumentInfo&, bool produced) {
  if (!produced) {
    // A page the spool could not take: what is there would mislead.
    dialog_.reset();
    ui::stop(th(kCannotPrint), th(kPrintTitle));
    return;
  }
  // A report that never called back for a page gets its dialog here.
  if (!dialog_) pageDone(spool_->pages());
  dialog_->grew();
  dialog_->complete();
  // Blocks until the operator closes the preview.
  dialog_->waitClosed();
}

DocumentOutput* setReportOutput(DocumentOutput* o) { return std::exchange(gOverride, o); }
DocumentOutput* reportOutput() { return gOverride; }

}  // namespace wb
