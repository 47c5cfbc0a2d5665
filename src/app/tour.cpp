#include "tour.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "codes/screens/code_commands.h"
#include "documents/pdf_output.h"
#include "maintenance/screens/maintenance_tour.h"
#include "money/screens/balance_tour.h"
#include "money/screens/money_tour.h"
#include "reports/screens/report_tour.h"
#include "shell/core/ini_file.h"
#include "shell/screens/login_dialog.h"
#include "shell/screens/main_window.h"
#include "shell/screens/station.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/expr/expr.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/screenshot.h"
#include "ui/tour_camera.h"
#include "users/screens/audit_tour.h"
#include "weighing/screens/kinds_tour.h"
#include "weighing/screens/purchase_tour.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// A tool of ours (`name`, e.g. "wbsys-admin") beside this program, in the
// build tree's tools folder (`folder`), or on PATH.
QString findTool(const char* name, const char* folder) {
  const QString here = QCoreApplication::applicationDirPath();
  const QString file = QString::fromLatin1(name);
  const QString sub = QStringLiteral("/tools/") + QString::fromLatin1(folder) + "/" + file;
  for (const QString& p : {here + "/" + file, here + "/../.." + sub, here + "/.." + sub}) {
    QFileInfo f(p);
    if (f.isFile() && f.isExecutable()) return f.canonicalFilePath();
  }
  return QStandardPaths::findExecutable(file);
}

QString findAdminTool(const std::string& given) {
  if (!given.empty()) return QString::fromStdString(given);
  return findTool("wbsys-admin", "admin");
}

bool makeInstallation(const QString& tool, const QString& dir) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(tool, {QStringLiteral("init"), dir, QStringLiteral("--admin"), QString::fromLatin1(kTourAdmin),
                 QStringLiteral("--password-stdin"), QStringLiteral("--demo"), QStringLiteral("--force")});
  if (!p.waitForStarted(10000)) return false;
  p.write(QByteArray(kTourPassword) + "\n");
  p.closeWriteChannel();
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The window with an open pop-up menu drawn over it, under a drawn title
// bar as ui::saveScreenshot makes them.
bool saveWithMenu(QWidget* window, const std::vector<QMenu*>& menus, const QString& path) {
  QPixmap body = window->grab();
  {
    QPainter p(&body);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QMenu* m : menus) p.drawPixmap(m->mapToGlobal(QPoint(0, 0)) - origin, m->grab());
  }
  return ui::framedScreenshot(body, window->windowTitle()).save(path, "PNG");
}

// The indicator the tour weighs on: wbsys-indicator sending one steady
// weight on a terminal linked where the installation's COM1 points.
class TourScale {
 public:
  TourScale(QString tool, QString link) : tool_(std::move(tool)), link_(std::move(link)) {}
  ~TourScale() { stop(); }
  const QString& link() const { return link_; }
  bool usable() const { return !tool_.isEmpty(); }
  // The next truck stands on the scale: `kg` from now on.
  bool show(int kg) {
    stop();
    if (tool_.isEmpty()) return false;
    p_.start(tool_, {QStringLiteral("--weight"), QString::number(kg), QStringLiteral("--rate"), QStringLiteral("20"),
                     QStringLiteral("--link"), link_});
    // The terminal's path comes once the link is in place.
    return p_.waitForStarted(5000) && p_.waitForReadyRead(5000);
  }
  void stop() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.terminate();
    if (!p_.waitForFinished(3000)) p_.kill();
  }

 private:
  QString tool_, link_;
  QProcess p_;
};

QString findIndicatorTool() { return findTool("wbsys-indicator", "indicator"); }

class Tour : public ui::TourCamera {
 public:
  Tour(QString screens, TourScale& scale, QString auditCopy)
      : screens_(std::move(screens)), scale_(scale), auditCopy_(std::move(auditCopy)) {}

  QString shot(const char* name) override {
    return screens_ + "/" + QString::asprintf("%02d-", ++n_) + QString::fromLatin1(name) + ".png";
  }
  void saved(bool ok, const QString& path) override {
    if (ok) {
      files_.append(path);
    } else {
      std::fprintf(stderr, "wbsys --tour: could not save %s\n", path.toLocal8Bit().constData());
    }
  }
  const QStringList& files() const { return files_; }

  // The reports' visit: `sample` adds the sample activity, `printed` takes
  // the reports printed to files.
  void reports(std::function<void()> sample, DocumentOutput& printed) {
    sample_ = std::move(sample);
    printed_ = &printed;
  }

  // Registers the whole script; MAIN then runs it.
  void script(ui::Robot& r);

 private:
  void mainWindowSteps(ui::Robot& r);
  void featureSteps(ui::Robot& r, const QString& title);
  void exitSteps(ui::Robot& r, const QString& title);

  QString screens_;
  TourScale& scale_;
  QString auditCopy_;
  int n_ = 0;
  QStringList files_;
  std::function<void()> sample_;
  DocumentOutput* printed_ = nullptr;
};

QMenu* topMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->menu() && ui::stripMnemonic(a->text()) == title) return a->menu();
  return nullptr;
}

// Runs a menu command the way a click on its item does.
void triggerMenu(QWidget* window, const char* top, const char* item) {
  QMenu* m = topMenu(window->findChild<QMenuBar*>(), u8(top));
  if (!m) throw ui::RobotFailure(std::string("no menu ") + top);
  for (QAction* a : m->actions()) {
    if (!a->isSeparator() && ui::stripMnemonic(a->text()) == u8(item)) {
      a->trigger();
      return;
    }
  }
  throw ui::RobotFailure(std::string("no item ") + item);
}

void Tour::script(ui::Robot& r) {
  const QString login = u8("ส่วนการระบุชื่อผู้ใช้โปรแกรม");
  r.step(login, [this](ui::Screen& s) {
    s.type(kVarLoginName, QString::fromLatin1(kTourAdmin));
    s.type(kVarLoginPassword, QString::fromLatin1(kTourPassword));
    take(s, "login");
    s.clickAt(QStringLiteral("welcome"), 50, 80);  // the notice
  });
  r.step(u8("ประกาศ"), [this](ui::Screen& s) {
    take(s, "notice");
    s.press(u8("กลับสู่โปรแกรม"));
  });
  r.step(login, [](ui::Screen& s) { s.press(u8("ตกลง")); });
  mainWindowSteps(r);
}

void Tour::mainWindowSteps(ui::Robot& r) {
  const QString title = ui::qs(mainWindowTitle()).trimmed();
  r.step(title, [this](ui::Screen& s) {
    take(s, "main-window");
    // Every menu of the menu bar, opened in turn.
    QMenuBar* bar = s.window()->findChild<QMenuBar*>();
    int menu = 0;
    for (QAction* a : bar->actions()) {
      QMenu* m = a->menu();
      if (!m) continue;
      ++menu;
      m->popup(s.window()->mapToGlobal(bar->actionGeometry(a).bottomLeft()));
      std::vector<QMenu*> open = {m};
      // The file-management menu shows its backup sub-menu as well.
      for (QAction* sub : m->actions()) {
        if (sub->menu() && menu == 6) {
          sub->menu()->popup(m->mapToGlobal(m->actionGeometry(sub).topRight()));
          open.push_back(sub->menu());
          break;
        }
      }
      QCoreApplication::processEvents();
      const QString p = shot(QString::asprintf("menu-%d", menu).toLatin1().constData());
      saved(saveWithMenu(s.window(), open, p), p);
      for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->hide();
    }
    s.clickAt(QStringLiteral("picture"), 360, 100);  // the picture map opens production
  });
  r.step(u8("ส่วนบันทึกข้อมูลการผลิต"), [](ui::Screen& s) { s.press(u8("ออกจากส่วนนี้")); });
  // The settings dialog, page by page.
  r.step(title, [](ui::Screen& s) { triggerMenu(s.window(), "กำหนดค่าระบบ", "กำหนดค่าระบบ"); });
  r.step(u8("ส่วนการกำหนดค่าตัวแปรต่างๆ"), [this](ui::Screen& s) {
    take(s, "settings-path");
    s.tab(QStringLiteral("Communicate"));
    take(s, "settings-communicate");
    s.tab(QStringLiteral("Miscellaneous"));
    take(s, "settings-miscellaneous");
    s.press(u8("ตกลง"));
  });
  r.step(title, [](ui::Screen& s) { triggerMenu(s.window(), "กำหนดค่าระบบ", "วันที่/เวลา"); });
  r.step([this](ui::Screen& s) {
    take(s, "system-date");
    s.press(u8("ยกเลิก"));  // the tour never changes the computer's date
  });
  r.step(title, [](ui::Screen& s) { triggerMenu(s.window(), "กำหนดค่าระบบ", "อักษรรายงาน 1"); });
  r.step([this](ui::Screen& s) {
    take(s, "report-font");
    s.press(u8("ยกเลิก"));
  });
  r.step(title, [](ui::Screen& s) { triggerMenu(s.window(), "กำหนดค่าระบบ", "เครื่องพิมพ์"); });
  r.step([this](ui::Screen& s) {
    take(s, "printer-setup");
    s.press(u8("ยกเลิก"));
  });
  // The error dialog, for a formula naming a field that does not exist.
  r.step(title, [](ui::Screen&) { evaluateOr("WDATA->NOSUCHFIELD * 2", defaultContext(), Value(0.0)); });
  r.step([this](ui::Screen& s) {
    take(s, "error-dialog");
    s.press(QStringLiteral("Default"));
  });
  // The screens of the feature folders. Their steps are registered when
  // this step runs, so they come before the exit's, registered after them.
  r.step(title, [this, &r, title](ui::Screen&) {
    featureSteps(r, title);
    exitSteps(r, title);
  });
}

// The screens of the feature folders, in the order the tour visits them:
// each code table's browse and editor, a truck bought in and one of each
// other weighing kind, a payment of the purchase and a receipt, the loans,
// a production run, the audit list, the balance and order lists, file maintenance.
void Tour::featureSteps(ui::Robot& r, const QString& title) {
  for (int n = 1; n <= 12; ++n) {
    const QByteArray name = codeTableTourName(n).toLatin1();
    const QString browse = shot(("code-" + name).constData());
    const QString editor = shot(("editor-" + name).constData());
    tourCodeTable(r, n, browse, editor);
    for (const QString& p : {browse, editor})
      if (QFileInfo::exists(p)) files_.append(p);
  }
  const auto scale = [this](int kg) {
    if (kg > 0)
      scale_.show(kg);
    else
      scale_.stop();
  };
  if (scale_.usable()) {
    tourPurchase(r, *this, title, scale);
    tourOtherKinds(r, *this, title, scale,
                   [](QWidget* window, const char* item) { triggerMenu(window, "บันทึกการชั่งรถ", item); });
    tourMoney(r, *this, title);
  } else {
    std::fprintf(stderr, "wbsys --tour: wbsys-indicator was not found; the weighings are left out\n");
  }
  tourLoans(r, *this, title);
  tourProduction(r, *this, title);
  tourAuditList(r, *this, title, auditCopy_);
  tourBalances(r, *this, title, [](QWidget* window, const char* item) { triggerMenu(window, "ส่วนข้อมูลทางบัญชี", item); });
  if (sample_ && printed_) tourReports(r, *this, title, sample_, *printed_);
  tourMaintenance(r, *this, title, QStringLiteral("TOUR"));
}

void Tour::exitSteps(ui::Robot& r, const QString& title) {
  // The exit, through the toolbar's door.
  r.step(title, [](ui::Screen& s) { s.press(QStringLiteral("EXIT")); });
  r.step(u8("ออกจากโปรแกรม"), [this](ui::Screen& s) {
    take(s, "exit");
    s.press(u8("ตกลง"));
  });
}

// The offscreen platform says at every dialog what it cannot do; the tour
// has no use for that.
QtMessageHandler gOldHandler = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (type == QtWarningMsg && (msg.startsWith(QLatin1String("This plugin does not support")) ||
                               msg.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
    return;
  if (gOldHandler) gOldHandler(type, ctx, msg);
}

}  // namespace

int runTour(const TourOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::absolute(options.dir, ec).lexically_normal();
  const fs::path install = dir / "install";
  const fs::path screens = dir / "screens";
  fs::create_directories(screens, ec);
  if (ec) {
    std::fprintf(stderr, "wbsys --tour: cannot create %s: %s\n", screens.c_str(), ec.message().c_str());
    return 1;
  }
  for (const auto& e : fs::directory_iterator(screens, ec))
    if (e.path().extension() == ".png") fs::remove(e.path(), ec);

  const QString tool = findAdminTool(options.adminTool);
  if (tool.isEmpty()) {
    std::fprintf(stderr, "wbsys --tour: wbsys-admin was not found beside the program or on PATH\n");
    return 1;
  }
  std::printf("Making a demo installation in %s\n", install.c_str());
  std::fflush(stdout);
  if (!makeInstallation(tool, QString::fromStdString(install.string()))) {
    std::fprintf(stderr, "wbsys --tour: wbsys-admin init failed\n");
    return 1;
  }
  std::printf("Demo administrator: user %s, password %s\n", kTourAdmin, kTourPassword);

  // Error.log of the error dialog's step lands in DIR.
  const QString oldCwd = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.string()));
  // COM1 of the installation is the simulated indicator's terminal.
  TourScale scale(findIndicatorTool(), QString::fromStdString((dir / "COM1").string()));
  {
    IniFile ini;
    const std::string iniPath = (install / "TRUCK.INI").string();
    if (ini.load(iniPath)) {
      ini.set("Comm", "Device1", scale.link().toStdString());
      // Cues and spoken weights wait for their sound to end; without a
      // listener that only slows the tour and lets steps run inside the waits.
      ini.set("Misc", "Sound", "N");
      // Sales and goods returned in follow the demo's purchase orders.
      ini.set("Misc", "Order", "1");
      ini.save(iniPath);
    }
  }
  // Tickets go to PDF files (and a picture of their first page).
  const fs::path printed = dir / "printed";
  fs::create_directories(printed, ec);
  PdfDocumentOutput pdf(printed.string());
  ScopedDocumentOutput toPdf(pdf);
  // The audit list's copy; the tour writes it anew each time.
  const fs::path auditCopy = dir / "audit.txt";
  fs::remove(auditCopy, ec);
  Tour tour(QString::fromStdString(screens.string()), scale, QString::fromStdString(auditCopy.string()));
  // A month of activity for the reports, added by the administrators' tool
  // while the station runs, as another workstation would.
  tour.reports(
      [tool, install] {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(tool, {QStringLiteral("sample-data"), QString::fromStdString(install.string())});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
          std::fprintf(stderr, "wbsys --tour: wbsys-admin sample-data failed\n");
      },
      pdf);
  gOldHandler = qInstallMessageHandler(quietPlatform);
  bool ok;
  QString report;
  {
    ui::Robot robot(20000);
    tour.script(robot);
    MAIN((install / "TRUCK.INI").string());
    ok = robot.ok();
    report = robot.report();
  }
  QDir::setCurrent(oldCwd);
  qInstallMessageHandler(gOldHandler);

  std::printf("Screenshots (%lld) in %s:\n", static_cast<long long>(tour.files().size()), screens.c_str());
  for (const QString& f : tour.files()) std::printf("  %s\n", QFileInfo(f).fileName().toLocal8Bit().constData());
  for (const std::string& f : pdf.files()) std::printf("Printed: %s\n", f.c_str());
  std::printf("Installation left in %s\n", install.c_str());
  if (!ok) {
    std::fprintf(stderr, "wbsys --tour: the tour did not finish:\n%s\n", report.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

}  // namespace wb
