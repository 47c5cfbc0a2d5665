#include "report_preview.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "documents/printer_choice.h"
#include "reports/report_csv.h"
#include "storage/core/text.h"
#include "ui/fonts.h"
#include "ui/messages.h"
#include "ui/pickers.h"
#include "ui/print_qt.h"
#include "ui/qt_text.h"

namespace wb {

namespace {

DocumentOutput* gOverride = nullptr;

const char* const kPrintTitle = "  ส่วนการพิมพ์";

class PreviewDialog : public QDialog {
 public:
  PreviewDialog(std::vector<std::vector<PrintOp>> pages, int dpi, int width, int height, const std::string& title,
                std::string stem, int level, const ReportCsv* csv)
      : QDialog(ui::defaultParent()),
        pages_(std::move(pages)),
        dpi_(dpi),
        width_(width),
        height_(height),
        stem_(std::move(stem)),
        csv_(csv) {
    setWindowTitle(ui::qs(th(kPreviewTitle) + (title.empty() ? std::string() : " - " + title)));
    setFont(ui::screenFont());
    resize(900, 700);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const std::string& caption, auto fn, bool on = true) {
      auto* b = new QPushButton(ui::qs(caption), this);
      b->setAutoDefault(false);
      b->setEnabled(on);
      connect(b, &QPushButton::clicked, this, fn);
      buttons->addWidget(b);
      return b;
    };
    const bool full = level >= 2;
    add(
        th("&พิมพ์"), [this] { print(); }, full);
    add(
        th(kSavePdf), [this] { savePdf(); }, full);
    add(
        th(kSaveCsv), [this] { saveCsv(); }, full && csv_);
    add(th("<"), [this] { turn(page_ - 1); });
    add(th(">"), [this] { turn(page_ + 1); });
    count_ = new QLabel(this);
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
    turn(0);
  }

  bool produced() const { return produced_; }
  int page() const { return page_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_PageDown: turn(page_ + 1); return;
      case Qt::Key_PageUp: turn(page_ - 1); return;
      case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) return turn(0);
        break;
      case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) return turn(static_cast<int>(pages_.size()) - 1);
        break;
      default: break;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  // Draws page `n` only now: a long report costs nothing for the pages
  // nobody looks at.
  void turn(int n) {
    if (pages_.empty()) return;
    page_ = std::clamp(n, 0, static_cast<int>(pages_.size()) - 1);
    QImage img(width_, height_, QImage::Format_RGB32);
    img.fill(Qt::white);
    const int dpm = static_cast<int>(dpi_ / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    {
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      ui::paintPage(p, pages_[static_cast<std::size_t>(page_)], img, dpi_);
    }
    view_->setPixmap(QPixmap::fromImage(img));
    count_->setText(QStringLiteral("%1 / %2").arg(page_ + 1).arg(pages_.size()));
  }

  std::vector<PrintOp> allOps() const {
    std::vector<PrintOp> ops;
    PrintOp start, end;
    start.kind = PrintOp::Kind::StartPage;
    end.kind = PrintOp::Kind::EndPage;
    for (const auto& page : pages_) {
      ops.push_back(start);
      ops.insert(ops.end(), page.begin(), page.end());
      ops.push_back(end);
    }
    return ops;
  }

  void print() {
    QPrinter& printer = ui::sharedPrinter();
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    printer.setResolution(dpi_);
    if (ui::QtPrintJob::render(allOps(), printer, dpi_))
      produced_ = true;
    else
      ui::stop(th("ไม่สามารถพิมพ์ได้"), th(kPrintTitle));
  }

  void savePdf() {
    auto path = ui::chooseFile(th(kSavePdf), {}, "PDF (*.pdf)", true, toUtf8(stem_) + ".pdf");
    if (!path) return;
    QString file = QString::fromStdString(*path);
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QLatin1String(".pdf");
    if (ui::writePdf(allOps(), dpi_, ui::sharedPrinter().pageLayout(), file, windowTitle()))
      produced_ = true;
    else
      ui::stop(th("ไม่สามารถบันทึกแฟ้ม PDF ได้"), th(kPrintTitle));
  }

  void saveCsv() {
    auto path = ui::chooseFile(th(kSaveCsv), {}, "CSV (*.csv)", true, toUtf8(stem_) + ".csv");
    if (!path) return;
    std::string file = *path;
    if (file.size() < 4 || upper(file.substr(file.size() - 4)) != ".CSV") file += ".csv";
    if (csv_->save(file))
      produced_ = true;
    else
      ui::stop(th("ไม่สามารถบันทึกแฟ้ม CSV ได้"), th(kPrintTitle));
  }

  std::vector<std::vector<PrintOp>> pages_;
  int dpi_, width_, height_;
  std::string stem_;
  const ReportCsv* csv_;
  QLabel* view_ = nullptr;
  QLabel* count_ = nullptr;
  int page_ = 0;
  bool produced_ = false;
};

}  // namespace

std::unique_ptr<PrintJob> ReportPreviewOutput::begin(const std::string&, const DocumentInfo&) {
  // The printable area of the process's printer, in the dots reports are
  // laid out in, so the preview, the PDF and the paper agree.
  const QRect area = ui::sharedPrinter().pageLayout().paintRectPixels(kDocumentDpi);
  return std::make_unique<RecordingPrintJob>(kDocumentDpi, area.width(), area.height());
}

void ReportPreviewOutput::finished(PrintJob& job, const DocumentInfo& doc, bool) {
  auto& rec = static_cast<RecordingPrintJob&>(job);
  showReportPreview(rec.pages(), rec.dpiX(), rec.pageWidth(), rec.pageHeight(), doc.name, doc.name, level_, csv_);
}

bool showReportPreview(std::vector<std::vector<PrintOp>> pages, int dpi, int width, int height,
                       const std::string& title, const std::string& fileStem, int level, const ReportCsv* csv) {
  PreviewDialog d(std::move(pages), dpi, width, height, title, fileStem, level, csv);
  d.exec();
  return d.produced();
}

DocumentOutput* setReportOutput(DocumentOutput* o) { return std::exchange(gOverride, o); }
DocumentOutput* reportOutput() { return gOverride; }

}  // namespace wb
