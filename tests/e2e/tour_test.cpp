// The tour as the ./run script starts it without a display: a fresh demo
// installation, every step's screenshot, and a clean exit.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(Tour, MakesTheInstallationAndAPictureOfEveryStep) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(WBSYS_PROGRAM), {QStringLiteral("--tour"), dir.path()});
  ASSERT_TRUE(p.waitForFinished(240000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  ASSERT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();

  EXPECT_TRUE(QFileInfo::exists(dir.filePath("install/TRUCK.INI")));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("install/tables/EMPLOYEE.DBF")));
  EXPECT_TRUE(out.contains(dir.filePath("screens")));
  EXPECT_TRUE(out.contains(QStringLiteral("password DEMO")));

  const QStringList expected = {
      "01-login.png",          "02-notice.png",        "03-main-window.png",
      "04-menu-1.png",         "10-menu-7.png",        "11-not-available.png",
      "12-settings-path.png",  "13-settings-communicate.png", "14-settings-miscellaneous.png",
      "15-system-date.png",    "16-report-font.png",   "17-printer-setup.png",
      "18-error-dialog.png",   "19-code-farmer.png",   "20-editor-farmer.png",
      "41-code-report.png",   "43-exit.png"};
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
}

}  // namespace
