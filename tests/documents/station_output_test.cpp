// The station's own output on a machine without any printer: the preview
// opens (even with Printer "N", since nothing could print at once) at the
// ticket printers' resolution, and saves the document as a PDF.

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>

#include "doc_fixture.h"
#include "documents/printer_choice.h"
#include "ui/pickers.h"
#include "ui/print_devices_qt.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb::doc_test {
namespace {

// The station's output runs on the program's print devices.
class StationOutput : public DocumentTest {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    old_ = setPrintDevices(&devices_);
    DocumentTest::SetUp();
  }
  void TearDown() override {
    DocumentTest::TearDown();
    setPrintDevices(old_);
  }

 private:
  ui::QtPrintDevices devices_;
  PrintDevices* old_ = nullptr;
};

TEST_F(StationOutput, WithoutAnyPrinterThePreviewSavesThePdf) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
  setDocumentOutput(nullptr);  // the station's
  vars().set("CPRINTER", std::string("N"));
  writeTemplate("Ticket12", {"H SAYR1 00100 00100 \"Ticket \"+WDATA->TICKET+\" at \"+LTRIM(STR(NVGRAPH))+\" dpi\""});
  addDocument("000321", "");
  const std::string pdf = root_ + "/saved.pdf";

  ui::Robot robot(10000);
  robot.step([&](ui::Screen& s) {
    ui::setNextFileAnswer(pdf);
    s.press(QString::fromUtf8("บันทึกเป็น PDF"));
    s.press(QString::fromUtf8("ปิด"));
  });
  PROPRN("Ticket12");
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(said.beeps, 1);  // no ticket printer
  ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
  p.waitForFinished(30000);
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Ticket 000321 at 120 dpi")));
  EXPECT_EQ(printCount(), 1);
}

}  // namespace
}  // namespace wb::doc_test
