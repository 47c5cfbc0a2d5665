// The scale dialog as the weighing screens call it (READW1), driven by the
// robot on the offscreen platform and reading wbsys-indicator through the
// real termios port on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "scale/screens/read_weight.h"
#include "scale/screens/scale_dialog.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/messages.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/sound.h"
#include "ui/ui_test_app.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using wbtest::Indicator;
using wbtest::TempFile;

QString u8(const char* s) { return QString::fromUtf8(s); }

const QString kTitle = u8("ค่าน้ำหนักจากเครื่องชั่ง");
const QString kAccept = u8("ยอมรับ");
const QString kCancel = u8("ยกเลิก");
const QString kOk = u8("ตกลง");
constexpr const char* kNoDevice = "/nonexistent/wbsys-tty";

using uitest::ensureApp;

// The weighing screen's side: what it was told, and how many sounds had
// played by then (the weight is spoken between "off" and "save").
struct RecordingCaller : ScaleCaller {
  explicit RecordingCaller(const RecordingSoundPlayer& p) : player(p) {}
  void showWeight(int which) override { note("show " + std::to_string(which)); }
  void weighButtonOff(int which) override { note("off " + std::to_string(which)); }
  void saveButtonOn() override { note("save"); }
  void note(const std::string& call) {
    calls.push_back(call);
    soundsAt.push_back(player.played.size());
  }
  const RecordingSoundPlayer& player;
  std::vector<std::string> calls;
  std::vector<std::size_t> soundsAt;
};

// What the weight display showed when a step looked at it.
struct DisplaySeen {
  QString text;
  QColor fg, bg;
};
DisplaySeen look(ui::Screen& s) {
  auto* l = s.find<QLabel>("NWEI");
  return {l->text(), l->palette().color(QPalette::WindowText), l->palette().color(QPalette::Window)};
}

// Waits, letting the dialog read, until the display shows an accepted
// weight (red on green).
bool waitAccepted(ui::Screen& s, int ms = 5000) {
  auto* l = s.find<QLabel>("NWEI");
  return QTest::qWaitFor([&] { return l->palette().color(QPalette::WindowText) == scaleColour(ScaleColour::Red); }, ms);
}

class ScaleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApp();
    vars().clear();
    char tmpl[] = "/tmp/wbsys-scale-ui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "sounds");
    // Cue 12 and the number words; their content does not matter here.
    std::ofstream(root_ / "sounds" / "TSound12.wav") << "RIFF";
    for (int k = 0; k <= 22; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "Number%02d.wav", k);
      std::ofstream(root_ / "sounds" / name) << "RIFF";
    }
    vars().set("CDRV1", root_.string() + "/");
    vars().set("CSYSSOUND", std::string("Y"));
    vars().set("NINTERV", std::string("50"));  // brisk polls keep the tests short
    vars().set("CDEVICE1", std::string(kNoDevice));
    vars().set("CDEVICE2", std::string(kNoDevice));
    vars().set("CDEVICE3", std::string(kNoDevice));
    vars().set("CDEVICE4", std::string(kNoDevice));
    oldPlayer_ = setSoundPlayer(&player_);
  }

  void TearDown() override {
    setSoundPlayer(oldPlayer_);
    std::error_code ec;
    fs::remove_all(root_, ec);
    vars().clear();
  }

  // File names of the waves played through the shell's player.
  std::vector<std::string> played() const {
    std::vector<std::string> r;
    for (const auto& p : player_.played) r.push_back(fs::path(p.path).filename().string());
    return r;
  }
  static std::vector<std::string> names(const std::vector<std::string>& paths) {
    std::vector<std::string> r;
    for (const auto& p : paths) r.push_back(fs::path(p).filename().string());
    return r;
  }
  static int tones900(ui::Robot& robot) {
    int n = 0;
    for (const auto& e : robot.sounds().events)
      if (e.kind == ui::RecordingSound::Kind::Tone && e.frequency == 900) ++n;
    return n;
  }

  fs::path root_;
  RecordingSoundPlayer player_;
  SoundPlayer* oldPlayer_ = nullptr;
};

TEST_F(ScaleDialogTest, SettledTruckClosesByItselfAndIsHandedToTheScreen) {
  TempFile script(
      "weight 0 for 0.5\n"
      "ramp 12340 over 1\n"
      "sway 30 for 0.5\n"
      "weight 12340\n");
  Indicator ind({"--script", script.path(), "--rate", "20", "--seed", "5"});
  ASSERT_FALSE(ind.path().empty());
  vars().set("CDEVICE1", ind.path());

  ui::Robot robot(8000);
  DisplaySeen atOpen;
  bool portField = true;
  robot.step(kTitle, [&](ui::Screen& s) {
    atOpen = look(s);
    portField = s.has("NCPORT");
  });
  RecordingCaller caller(player_);
  QElapsedTimer t;
  t.start();
  HandedReading reading;
  std::optional<double> w = READW1(1, &caller, &reading);

  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(atOpen.text, "0 Kg.");
  EXPECT_EQ(reading.port, "COM1");
  EXPECT_EQ(reading.frameFormat, ScaleSettings::fromGlobals().ports[0]);
  EXPECT_NE(reading.rawFrame.find("12340"), std::string::npos) << reading.rawFrame;
  EXPECT_EQ(atOpen.fg, scaleColour(ScaleColour::Green));
  EXPECT_EQ(atOpen.bg, scaleColour(ScaleColour::Black));
  EXPECT_FALSE(portField);       // "Default" names COM1
  EXPECT_GT(t.elapsed(), 1500);  // not before the truck settled

  EXPECT_EQ(w, 12340);
  EXPECT_EQ(vars().number("CWIN"), 12340);
  EXPECT_FALSE(vars().has("CWOUT"));
  EXPECT_FALSE(vars().has("NCPORT"));  // the dialog's state goes with it
  EXPECT_TRUE(robot.boxes().empty());

  // Cue 12 in the background as the dialog opened, then the spoken weight.
  std::vector<std::string> expected{"TSound12.wav"};
  for (const auto& n : names(nsoundFiles(12340))) expected.push_back(n);
  EXPECT_EQ(played(), expected);
  ASSERT_FALSE(player_.played.empty());
  EXPECT_FALSE(player_.played[0].waitToEnd);
  EXPECT_EQ(caller.calls, (std::vector<std::string>{"show 1", "off 1", "save"}));
  EXPECT_EQ(caller.soundsAt, (std::vector<std::size_t>{1, 1, expected.size()}));
}

TEST_F(ScaleDialogTest, DefaultNamingNoPortAsksForOneAndReadsIt) {
  Indicator ind({"--weight", "880", "--rate", "20"});
  ASSERT_FALSE(ind.path().empty());
  vars().set("CCPORT", std::string("5"));
  vars().set("CDEVICE2", ind.path());

  ui::Robot robot(8000);
  bool hasLabel = false, focusedAtOpen = false, leftWith7 = true, leftWith2 = false;
  bool editableAfter = true;
  robot.step(kTitle, [&](ui::Screen& s) {
    hasLabel = s.has("Scale");
    focusedAtOpen = s.focused("NCPORT");
    s.type("NCPORT", "7");
    leftWith7 = s.leave("NCPORT");  // only 1 to 4 lets the field go
    s.type("NCPORT", "2");
    leftWith2 = s.leave("NCPORT");
    editableAfter = s.enabled("NCPORT");
  });
  RecordingCaller caller(player_);
  std::optional<double> w = READW1(2, &caller);

  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(hasLabel);
  EXPECT_TRUE(focusedAtOpen);
  EXPECT_FALSE(leftWith7);
  EXPECT_TRUE(leftWith2);
  EXPECT_FALSE(editableAfter);  // a port is chosen
  EXPECT_TRUE(robot.boxes().empty());
  EXPECT_EQ(w, 880);
  EXPECT_EQ(vars().number("CWOUT"), 880);
  EXPECT_FALSE(vars().has("CWIN"));
  EXPECT_EQ(caller.calls, (std::vector<std::string>{"show 2", "off 2", "save"}));
}

TEST_F(ScaleDialogTest, SilentIndicatorClosesWithNoSignalWithoutFreezingTheScreen) {
  TempFile script("silent for 60\n");
  Indicator ind({"--script", script.path()});
  ASSERT_FALSE(ind.path().empty());
  vars().set("CDEVICE1", ind.path());

  // Counts event-loop turns while the dialog waits for a byte.
  int turns = 0;
  QTimer counter;
  QObject::connect(&counter, &QTimer::timeout, [&] { ++turns; });
  counter.start(50);

  ui::Robot robot(10000);
  robot.answer(kOk);
  RecordingCaller caller(player_);
  QElapsedTimer t;
  t.start();
  std::optional<double> w = READW1(1, &caller);
  const qint64 took = t.elapsed();
  counter.stop();

  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th("ไม่สามารถรับสัญญาณน้ำหนักได้ !"));
  EXPECT_EQ(robot.boxes()[0].title, th("  ส่วนการรับสัญญาณน้ำหนัก"));
  EXPECT_GE(took, 4000);
  EXPECT_LT(took, 8000);
  EXPECT_GE(turns, 40);  // the screen kept running through the 4 seconds
  EXPECT_FALSE(w);
  EXPECT_FALSE(vars().has("CWIN"));
  EXPECT_TRUE(caller.calls.empty());
  EXPECT_EQ(played(), std::vector<std::string>{"TSound12.wav"});
}

TEST_F(ScaleDialogTest, ManualAcceptanceNeedsTheButtonOnceStable) {
  Indicator ind({"--weight", "1230", "--rate", "20"});
  ASSERT_FALSE(ind.path().empty());
  vars().set("CDEVICE1", ind.path());
  vars().set("CWREAD", std::string("2"));

  ui::Robot robot(8000);
  int beepsBefore = -1;
  bool accepted = false, stayedOpen = false;
  DisplaySeen seen;
  robot.step(kTitle, [&](ui::Screen& s) {
    s.press(kAccept);  // nothing stable yet: a beep, the dialog stays
    beepsBefore = tones900(robot);
    QPointer<QWidget> win = s.window();
    accepted = waitAccepted(s);
    seen = look(s);
    QTest::qWait(300);  // stable and accepted, yet it waits for the operator
    stayedOpen = win && win->isVisible();
    if (stayedOpen) s.press(kAccept);
  });
  RecordingCaller caller(player_);
  std::optional<double> w = READW1(1, &caller);

  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(beepsBefore, 1);
  EXPECT_EQ(tones900(robot), 1);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(seen.text, "1,230 Kg.");
  EXPECT_EQ(seen.bg, scaleColour(ScaleColour::Green));
  EXPECT_EQ(w, 1230);
  EXPECT_EQ(vars().number("CWIN"), 1230);
  EXPECT_EQ(caller.calls, (std::vector<std::string>{"show 1", "off 1", "save"}));
}

// A stable 0 and garbled frames are no weight: accept beeps as for an
// unstable weight and the dialog stays; garbled frames show the frame
// error, not a weight.
TEST_F(ScaleDialogTest, ZeroAndGarbledFramesAreRefusedAtAccept) {
  const struct {
    const char* name;
    const char* script;
    QString display;
  } cases[] = {
      {"zero", "weight 0\n", QStringLiteral("0 Kg.")},
      {"garbled", "weight 1230 for 1\ngarbled for 60\n", ui::qs(frameErrorText())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile script(c.script);
    Indicator ind({"--script", script.path(), "--rate", "20"});
    ASSERT_FALSE(ind.path().empty());
    vars().set("CDEVICE1", ind.path());
    vars().set("CWREAD", std::string("2"));
    vars().erase("CWIN");

    ui::Robot robot(12000);
    bool shown = false, stayedOpen = false;
    int beeps = -1;
    robot.step(kTitle, [&](ui::Screen& s) {
      auto* l = s.find<QLabel>("NWEI");
      shown = QTest::qWaitFor([&] { return l->text() == c.display; }, 8000);
      QTest::qWait(300);  // a few more frames of the same
      QPointer<QWidget> win = s.window();
      s.press(kAccept);
      beeps = tones900(robot);
      stayedOpen = win && win->isVisible();
      if (stayedOpen) s.press(kCancel);
    });
    RecordingCaller caller(player_);
    std::optional<double> w = READW1(1, &caller);

    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_TRUE(shown);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(w.has_value());
    EXPECT_FALSE(vars().has("CWIN"));
    EXPECT_TRUE(caller.calls.empty());
  }
}

TEST_F(ScaleDialogTest, CancelHandsOverNothingEvenWhenAccepted) {
  Indicator ind({"--weight", "1230", "--rate", "20"});
  ASSERT_FALSE(ind.path().empty());
  vars().set("CDEVICE1", ind.path());
  vars().set("CWREAD", std::string("2"));

  ui::Robot robot(8000);
  bool openAfterCloseBox = false, accepted = false;
  robot.step(kTitle, [&](ui::Screen& s) {
    s.close();  // still weighing: the close box is refused
    openAfterCloseBox = s.window()->isVisible();
    accepted = waitAccepted(s);
    s.press(kCancel);
  });
  RecordingCaller caller(player_);
  std::optional<double> w = READW1(1, &caller);

  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(openAfterCloseBox);
  EXPECT_TRUE(accepted);
  EXPECT_FALSE(w);
  EXPECT_FALSE(vars().has("CWIN"));
  EXPECT_TRUE(caller.calls.empty());
  EXPECT_EQ(played(), std::vector<std::string>{"TSound12.wav"});
}

// A port that cannot be opened or configured: a message naming it, the
// display at 0, and a way out that hands over nothing.
TEST_F(ScaleDialogTest, PortThatCannotBeOpenedStaysClosable) {
  struct Case {
    const char* name;
    const char* defaultPort;
    const char* typed;    // typed into the port-number field, or null
    const char* setting;  // Port#n
    bool byCloseBox;      // else the cancel button
    int port;
  };
  const Case cases[] = {
      {"missing device", "1", nullptr, "09600,E,7,1,002,005,005", true, 1},
      {"bad parity letter", "1", nullptr, "09600,X,7,1,002,005,005", false, 1},
      {"typed port, missing device", "5", "3", "09600,E,7,1,002,005,005", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vars().set("CCPORT", std::string(c.defaultPort));
    vars().set("CCPORT" + std::to_string(c.port), std::string(c.setting));
    player_.played.clear();

    ui::Robot robot(5000);
    if (c.typed) {
      robot.step(kTitle, [&](ui::Screen& s) {
        s.type("NCPORT", QString::fromLatin1(c.typed));
        s.leave("NCPORT");
      });
    }
    robot.answer(kOk);
    DisplaySeen seen;
    robot.step(kTitle, [&](ui::Screen& s) {
      seen = look(s);
      if (c.byCloseBox)
        s.close();
      else
        s.press(kCancel);
    });
    RecordingCaller caller(player_);
    std::optional<double> w = READW1(1, &caller);

    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    ASSERT_EQ(robot.boxes().size(), 1u);
    const std::string lead = th("ไม่สามารถเปิดพอร์ตเครื่องชั่ง") + " COM" + std::to_string(c.port);
    EXPECT_EQ(robot.boxes()[0].text.substr(0, lead.size()), lead) << robot.boxes()[0].text;
    EXPECT_EQ(robot.boxes()[0].kind, MessageKind::Stop);
    EXPECT_EQ(seen.text, "0 Kg.");
    EXPECT_FALSE(w);
    EXPECT_FALSE(vars().has("CWIN"));
    EXPECT_TRUE(caller.calls.empty());
    EXPECT_EQ(played(), std::vector<std::string>{"TSound12.wav"});
  }
}

TEST_F(ScaleDialogTest, ScreenshotForTheTourNeverStopsOnABox) {
  ui::Robot robot(3000);  // fails the test instead of hanging if it would
  const fs::path shot = root_ / "scale.png";
  EXPECT_TRUE(screenshotScaleDialog(QString::fromStdString(shot.string()), 200));
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(robot.boxes().empty());
  EXPECT_GT(fs::file_size(shot), 0u);
  EXPECT_TRUE(player_.played.empty());
}

}  // namespace
}  // namespace wb
