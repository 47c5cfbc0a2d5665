// The tour as the ./run script starts it without a display: a fresh demo
// installation, every step's screenshot, and a clean exit.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "documents/pdf_text.h"
#include "shell/core/baht.h"
#include "storage/core/text.h"

namespace {

TEST(Tour, MakesTheInstallationAndAPictureOfEveryStep) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program draw its windows and screenshots without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  // The tour writes everything under the temporary directory, which is removed when the test ends.
  // The wait allows up to four minutes.
  p.start(QStringLiteral(WBSYS_PROGRAM), {QStringLiteral("--tour"), dir.path()});
  ASSERT_TRUE(p.waitForFinished(240000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // On a non-zero exit, the program's output and errors are printed with the failure.
  ASSERT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();

  EXPECT_TRUE(QFileInfo::exists(dir.filePath("install/TRUCK.INI")));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("install/tables/EMPLOYEE.DBF")));
  // The program's output must name the screenshot folder and the demo password.
  EXPECT_TRUE(out.contains(dir.filePath("screens")));
  EXPECT_TRUE(out.contains(QStringLiteral("password DEMO")));

  const QStringList expected = {"01-login.png",
                                "02-notice.png",
                                "03-main-window.png",
                                "04-menu-1.png",
                                "10-menu-7.png",
                                "11-settings-path.png",
                                "12-settings-communicate.png",
                                "13-settings-miscellaneous.png",
                                "14-system-date.png",
                                "15-report-font.png",
                                "16-printer-setup.png",
                                "17-error-dialog.png",
                                "18-code-farmer.png",
                                "19-editor-farmer.png",
                                "40-code-report.png",
                                "42-purchase.png",
                                "43-truck-dialog.png",
                                "44-purchase-weighed-in.png",
                                "46-purchase-weighed-out.png",
                                "47-ticket-question.png",
                                "48-purchase-finished.png",
                                "49-purchase-search.png",
                                "50-return-out.png",
                                "51-sale-order-list.png",
                                "52-sale.png",
                                "53-sale-order-used-up.png",
                                "54-return-in.png",
                                "55-hire.png",
                                "56-payment-line.png",
                                "57-payment-selection.png",
                                "58-payment.png",
                                "59-payment-guard.png",
                                "60-payment-balanced.png",
                                "61-receipt.png",
                                "62-loan.png",
                                "63-borrowing.png",
                                "64-production-line.png",
                                "65-production.png",
                                "66-audit-list.png",
                                "67-audit-range.png",
                                "68-stock-list.png",
                                "69-stock-editor.png",
                                "70-sellers-list.png",
                                "71-sellers-editor.png",
                                "72-customers-list.png",
                                "73-customers-editor.png",
                                "74-orders-list.png",
                                "75-order-editor.png",
                                "76-order-added.png",
                                "77-report-list.png",
                                "78-report-form6.png",
                                "79-report-preview.png",
                                "80-report-form1.png",
                                "81-report-form7.png",
                                "82-report-form2.png",
                                "83-report-form3.png",
                                "84-report-form4.png",
                                "85-report-form5.png",
                                "86-maintenance-reindex.png",
                                "87-maintenance-backup.png",
                                "88-maintenance-notice.png",
                                "89-maintenance-purge.png",
                                "90-maintenance-restore.png",
                                "91-maintenance-summary.png",
                                "92-exit.png"};
  // Each screenshot must load as an image and be more than 150 pixels wide, so an empty or failed
  // capture is caught.
  for (const QString& name : expected) {
    QImage img(dir.filePath("screens/" + name));
    EXPECT_FALSE(img.isNull()) << name.toStdString();
    EXPECT_GT(img.width(), 150) << name.toStdString();
  }
  // The main window covers the screen and the login dialog is 370 x 330
  // under its drawn title bar.
  QImage login(dir.filePath("screens/01-login.png"));
  EXPECT_EQ(login.width(), 372);
  QImage main(dir.filePath("screens/03-main-window.png"));
  EXPECT_GT(main.height(), 600);

  // The truck weighed in at 15,230 kg and out at 7,600 kg, 30 kg deducted,
  // 12.50 baht a kilogram: its ticket, printed when the tour said Yes.
  const std::string pdf = dir.filePath("printed/Ticket12-000001.pdf").toStdString();
  EXPECT_FALSE(QImage(dir.filePath("printed/Ticket12-000001.png")).isNull());
  // Every report of the demo list that the sample activity gives records
  // to, printed with a picture of its first page.
  for (const char* code : {"COD01", "COD02", "COD03", "COD05", "COD06", "COD07", "COD08", "COD09", "COD10",
                           "TRK01", "TRK02", "TRK03", "TRK04", "TRK05", "MON01", "MON02", "MON03", "MON04",
                           "STK01", "STA01", "STA02", "STA03", "STA04", "ACC01", "ACC02", "ACC03", "GLR"}) {
    EXPECT_TRUE(QFile::exists(dir.filePath(QString("printed/%1.pdf").arg(code)))) << code;
    EXPECT_FALSE(QImage(dir.filePath(QString("printed/%1.png").arg(code))).isNull()) << code;
  }
  // The audit list printed and copied: the reprint, the delete and the
  // undelete of the purchase.
  EXPECT_FALSE(QImage(dir.filePath("printed/Audit trail.png")).isNull());
  QFile copy(dir.filePath("audit.txt"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray log = copy.readAll();
  // Three CRLF-ended records (the reprint, the delete and the undelete), followed by a 0x1A
  // end-of-file byte. One record carries the report code, the ADMIN user and the ticket.
  EXPECT_EQ(log.count("\r\n"), 3) << log.toStdString();
  EXPECT_TRUE(log.endsWith('\x1A'));
  EXPECT_TRUE(log.contains(",\"TRK01-000001\",\"ADMIN\",\"000001\",\"\","));
  const QString text = wb::pdfText(pdf);
  ASSERT_FALSE(text.isEmpty()) << pdf;
  // The ticket holds Thai, so both sides are compared on base letters only. Each wanted text is
  // reduced the same way before it is searched for.
  const std::u32string base = wb::baseLetters(text);
  for (const std::string& want :
       {wb::th("กข-1234"), std::string("000001"), std::string("15,230"), std::string("7,600"), std::string("7,630"),
        std::string("95,000.00"), wb::BAHT(95000), wb::th("นายสมชาย ใจดี")})
    EXPECT_NE(base.find(wb::baseLetters(want)), std::u32string::npos) << wb::toUtf8(want) << "\n" << text.toStdString();

  // The other kinds' tickets: a return out, the sale that used up the rest
  // of its order (7,630 kg at the order's 12.50), a return in of 630 kg and
  // a hire's fee.
  const struct {
    const char* file;
    std::vector<std::string> want;
  } tickets[] = {{"Ticket22-000001.pdf", {"1,850"}},
                 {"Ticket32-000001.pdf", {"70-1234", "7,630", "95,375.00"}},
                 {"Ticket42-000001.pdf", {"630", "7,875.00"}},
                 {"Ticket52-000001.pdf", {"26,800", "200.00"}}};
  // The payment of the purchase's rest on account (95,000 less 10,000 in
  // cash), the receipt of an adjustment, the advance to the seller and the
  // production run (1,000 kg of paddy out, 12 sacks of rice in), printed.
  const struct {
    const char* file;
    std::vector<std::string> want;
  } money[] = {{"Money1-000001.pdf", {"000001", "85,000.00"}},
               {"Money2-000001.pdf", {"ADJ-01", "1,500.00"}},
               {"Money3-000001.pdf", {"000001", "5,000.00"}},
               {"Stock1-000001.pdf", {"000001", "P002", "-1,000.000", "P005", "12.000"}}};
  // Every wanted text in these documents is plain ASCII, so a direct contains check on the
  // pdftotext output is enough. The picture's name is the PDF's with .png in place of .pdf.
  for (const auto& m : money) {
    EXPECT_FALSE(
        QImage(dir.filePath(QStringLiteral("printed/") + QString::fromLatin1(m.file).replace(".pdf", ".png"))).isNull())
        << m.file;
    const QString doc = wb::pdfText(dir.filePath(QStringLiteral("printed/") + m.file).toStdString());
    ASSERT_FALSE(doc.isEmpty()) << m.file;
    for (const std::string& w : m.want) EXPECT_TRUE(doc.contains(QString::fromStdString(w))) << m.file << ": " << w;
  }
  for (const auto& t : tickets) {
    const QString other = wb::pdfText(dir.filePath(QStringLiteral("printed/") + t.file).toStdString());
    ASSERT_FALSE(other.isEmpty()) << t.file;
    for (const std::string& w : t.want) EXPECT_TRUE(other.contains(QString::fromStdString(w))) << t.file << ": " << w;
  }

  // Every weight the tour saved is in the weight log, one unbroken chain;
  // one byte of the purchase's weigh-in changed is found and named.
  auto verify = [&](QString& out, QString& err) {
    QProcess admin;
    admin.start(QStringLiteral(WBSYS_ADMIN_PROGRAM), {QStringLiteral("weight-log"), QStringLiteral("verify"),
                                                      QStringLiteral("--settings"), dir.filePath("install/TRUCK.INI")});
    EXPECT_TRUE(admin.waitForFinished(60000));
    out = QString::fromUtf8(admin.readAllStandardOutput());
    err = QString::fromUtf8(admin.readAllStandardError());
    return admin.exitCode();
  };
  QString vout, verr;
  EXPECT_EQ(verify(vout, verr), 0) << vout.toStdString() << verr.toStdString();
  EXPECT_TRUE(vout.contains(QStringLiteral("the chain intact"))) << vout.toStdString();
  // The installation's log, and its copy the tour's backup put in the backup folder.
  QString logPath, backupPath;
  // Searches the installation for WEIGHT.LOG files. One under a backup folder is the backup's
  // copy, the other the live log; if several match, the last one found wins.
  for (QDirIterator it(dir.filePath("install"), {QStringLiteral("WEIGHT.LOG")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    const QString found = it.next();
    (found.contains(QStringLiteral("/backup/")) ? backupPath : logPath) = found;
  }
  EXPECT_FALSE(backupPath.isEmpty()) << "the backup carries the weight log";
  QFile weightLog(logPath);
  ASSERT_TRUE(weightLog.open(QIODevice::ReadOnly)) << logPath.toStdString();
  QByteArray entries = weightLog.readAll();
  weightLog.close();
  // Finds the weigh-in entry by its tab-separated fields.
  const qsizetype at = entries.indexOf("\tTRK01\t000001\tIN\t15230\t");
  ASSERT_GE(at, 0) << entries.toStdString();
  // The entry number is the first field of that line. lastIndexOf gives -1 when the entry is on
  // the first line, and the +1 turns that into 0.
  const qsizetype lineStart = entries.lastIndexOf('\n', at) + 1;
  const QByteArray number = entries.mid(lineStart, entries.indexOf('\t', lineStart) - lineStart);
  // The purchase's ticket prints both entry numbers beside the weights, in
  // the row of each weight.
  const qsizetype outAt = entries.indexOf("\tTRK01\t000001\tOUT\t7600\t");
  ASSERT_GE(outAt, 0) << entries.toStdString();
  const qsizetype outStart = entries.lastIndexOf('\n', outAt) + 1;
  const QByteArray outNumber = entries.mid(outStart, entries.indexOf('\t', outStart) - outStart);
  // pdftotext's -layout keeps each printed row on one text line. rowWith returns the first row
  // holding the weight, its spacing collapsed to single spaces.
  const QStringList rows = text.split(QLatin1Char('\n'));
  auto rowWith = [&](const QString& weight) {
    for (const QString& r : rows)
      if (r.contains(weight)) return r.simplified();
    return QString();
  };
  // The spaces on both sides make the entry number match whole, not as part of a longer number.
  EXPECT_TRUE(rowWith(QStringLiteral("15,230")).contains(QStringLiteral(" ") + QString::fromLatin1(number) + " "))
      << rowWith(QStringLiteral("15,230")).toStdString() << "\n"
      << text.toStdString();
  // The trailing space rules out rows where 7,600 runs on into more digits or a decimal part.
  EXPECT_TRUE(rowWith(QStringLiteral("7,600 ")).contains(QStringLiteral(" ") + QString::fromLatin1(outNumber) + " "))
      << rowWith(QStringLiteral("7,600 ")).toStdString() << "\n"
      << text.toStdString();
  // The offset is the length of "\tTRK01\t000001\tIN\t1523", 21 characters, which lands on the
  // last digit of 15230.
  entries[at + qsizetype(std::strlen("\tTRK01\t000001\tIN\t1523"))] = '1';  // 15230 -> 15231
  ASSERT_TRUE(weightLog.open(QIODevice::WriteOnly | QIODevice::Truncate));
  weightLog.write(entries);
  weightLog.close();
  // With the log rewritten, verify must fail with exit code 1. Its errors must name the altered
  // entry by its number.
  EXPECT_EQ(verify(vout, verr), 1) << vout.toStdString();
  EXPECT_TRUE(verr.contains(QStringLiteral("entry ") + QString::fromLatin1(number) + QStringLiteral(" (line")))
      << verr.toStdString();
  EXPECT_TRUE(verr.contains(QStringLiteral("altered"))) << verr.toStdString();
}

}  // namespace
