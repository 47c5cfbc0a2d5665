// PrintJob: the recording backend's layout, a PDF from the Qt backend read
// back with pdftotext, and the preview saving a PDF.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "storage/core/print_job.h"
#include "storage/core/text.h"
#include "ui/pickers.h"
#include "ui/print_qt.h"
#include "ui/robot.h"
#include "ui_test_app.h"

using wb::th;

namespace {

const wb::FontDesc kBody{"Tahoma", 0, -50};

QString pdfText(const QString& pdf, bool bbox = false) {
  QProcess p;
  QStringList args;
  if (bbox) args << QStringLiteral("-bbox");
  args << pdf << QStringLiteral("-");
  p.start(QStringLiteral("pdftotext"), args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The box pdftotext -bbox gives a word, in points.
QRectF wordBox(const QString& bboxHtml, const QString& word) {
  QRegularExpression re(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">%1</word>")
          .arg(QRegularExpression::escape(word)));
  auto m = re.match(bboxHtml);
  if (!m.hasMatch()) return {};
  double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
  return QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

// Two pages: a heading right-aligned, a line, Thai text.
bool layOut(wb::PrintJob& job) {
  job.startPage();
  job.text(300, 600, "Invoice 123", kBody);
  job.text(300, 2000, "RIGHT", kBody, wb::Align::Right);
  job.line(400, 300, 400, 2100, wb::PenSpec{4, {0, 0, 0}, wb::PenStyle::Solid});
  job.endPage();
  job.text(600, 300, th("ใบชั่งน้ำหนัก 0042"), wb::FontDesc{"EucrosiaUPC", 0, -90});
  job.bitmap(900, 300, 200, 100, "/no/such/file.bmp");
  return job.finish();
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    ASSERT_TRUE(dir.isValid());
  }
  QTemporaryDir dir;
};

TEST_F(Printing, RecordingKeepsPagesAndOperations) {
  wb::RecordingPrintJob job;
  layOut(job);
  EXPECT_TRUE(job.finished());
  auto pages = job.pages();
  ASSERT_EQ(pages.size(), 2u);  // drawing after endPage() started the second
  ASSERT_EQ(pages[0].size(), 3u);
  EXPECT_EQ(pages[0][1].align, wb::Align::Right);
  EXPECT_EQ(pages[0][2].kind, wb::PrintOp::Kind::Line);
  EXPECT_EQ(pages[0][2].pen.width, 4);
  EXPECT_EQ(pages[1][0].text, th("ใบชั่งน้ำหนัก 0042"));
  EXPECT_EQ(pages[1][1].kind, wb::PrintOp::Kind::Bitmap);
  EXPECT_EQ(job.dpiX(), 300);
  EXPECT_GT(job.textWidth("Invoice 123", kBody), job.textWidth("Invoice", kBody));
  EXPECT_GT(job.textHeight(kBody), 50);  // a cell is taller than the character height
  EXPECT_LT(job.textHeight(kBody), 100);
}

// Right-aligned and centred document texts are placed by these measures:
// the recording job's cell estimate and the Qt job's real fonts agree on
// what grows and on Thai marks taking no room of their own.
TEST_F(Printing, BothBackendsMeasureTextAsItPrints) {
  wb::RecordingPrintJob recording;
  ui::QtPrintJob qt(ui::PrintTarget::Pdf, dir.filePath(QStringLiteral("m.pdf")).toStdString(), "m");
  for (const wb::PrintJob* job :
       {static_cast<const wb::PrintJob*>(&recording), static_cast<const wb::PrintJob*>(&qt)}) {
    EXPECT_GT(job->textWidth("Invoice 123", kBody), job->textWidth("Invoice", kBody));
    EXPECT_GT(job->textHeight(kBody), 50);
    EXPECT_LT(job->textHeight(kBody), 100);
    EXPECT_NEAR(job->textHeight(wb::FontDesc{"Tahoma", 0, 80}), 80, 2);  // a positive height is the cell
    const wb::FontDesc thai{"EucrosiaUPC", 0, -90};
    // Four marks on two letters: less than half a letter more, however shaped.
    EXPECT_LT(job->textWidth(th("ที่นี่"), thai), job->textWidth(th("ทน"), thai) + job->textWidth(th("ท"), thai) / 2);
  }
}

TEST_F(Printing, PdfCarriesTextAtItsPlace) {
  const QString pdf = dir.filePath("out.pdf");
  ui::QtPrintJob job(ui::PrintTarget::Pdf, pdf.toStdString(), "test");
  EXPECT_EQ(job.dpiX(), 300);
  EXPECT_NEAR(job.pageWidth(), 2480, 2);  // A4 at 300 dpi
  layOut(job);
  ASSERT_TRUE(QFile::exists(pdf));

  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Invoice 123"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("0042")));
  EXPECT_EQ(text.count(u'\f'), 2) << "two pages";
  // Thai comes back with its base letters (marks may move): ใ บ ช ง น ห ก
  for (QChar c : QString::fromUtf8("ใบชงนหก")) EXPECT_TRUE(text.contains(c)) << static_cast<int>(c.unicode());

  // 300 dpi: (row 300, col 600) is one inch down, two across: 72 pt, 144 pt.
  const QString boxes = pdfText(pdf, true);
  QRectF inv = wordBox(boxes, QStringLiteral("Invoice"));
  ASSERT_FALSE(inv.isNull()) << boxes.toStdString();
  EXPECT_NEAR(inv.left(), 144.0, 3.0);
  EXPECT_NEAR(inv.top(), 72.0, 4.0);
  // Right alignment: the text ends at column 2000 = 480 pt.
  QRectF right = wordBox(boxes, QStringLiteral("RIGHT"));
  ASSERT_FALSE(right.isNull());
  EXPECT_NEAR(right.right(), 480.0, 3.0);
  // A 50-dot character height is 12 pt.
  EXPECT_NEAR(inv.height(), 12.0 * 1.25, 5.0);
}

TEST_F(Printing, PreviewSavesAPdf) {
  const QString pdf = dir.filePath("preview.pdf");
  ui::QtPrintJob job(ui::PrintTarget::Preview, {}, "preview");
  job.suggestFileName("Ticket12-000001.pdf");
  ui::Robot robot(10000);
  robot.step([&](ui::Screen& s) {
    ui::setNextFileAnswer(pdf.toStdString());
    s.press(QString::fromUtf8("บันทึกเป็น PDF"));
    s.press(QString::fromUtf8("ปิด"));
  });
  // Saved into a file: the document was produced.
  EXPECT_TRUE(layOut(job));
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(ui::lastProposedFileName(), "Ticket12-000001.pdf");
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Invoice 123")));
}

// A preview closed without printing or saving (or the save cancelled)
// produced nothing, so nothing counts it as a print.
TEST_F(Printing, APreviewClosedUnprintedProducesNothing) {
  for (bool saveCancelled : {false, true}) {
    SCOPED_TRACE(saveCancelled);
    ui::QtPrintJob job(ui::PrintTarget::Preview, {}, "preview");
    ui::Robot robot(10000);
    robot.step([&](ui::Screen& s) {
      if (saveCancelled) {
        ui::setNextFileAnswer(std::nullopt);
        s.press(QString::fromUtf8("บันทึกเป็น PDF"));
      }
      s.press(QString::fromUtf8("ปิด"));
    });
    EXPECT_FALSE(layOut(job));
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  }
}

}  // namespace
