#include "scale/screens/scale_dialog.h"

#include <QPalette>
#include <algorithm>

#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/fonts.h"
#include "ui/messages.h"
#include "ui/qt_text.h"
#include "ui/sound.h"

namespace wb {

namespace {

// The port-number field edits this global, as the dialog's state is named.
constexpr const char* kPortVar = "NCPORT";

// The weight display's font: LilyUPC, 24 wide, 80 high (cell), bold.
const ui::FontDesc kDisplayFont{"LilyUPC", 24, 80, true};

}  // namespace

QColor scaleColour(ScaleColour c) {
  switch (c) {
    case ScaleColour::White: return QColor(255, 255, 255);
    case ScaleColour::Black: return QColor(0, 0, 0);
    case ScaleColour::Green: return QColor(0, 255, 0);
    case ScaleColour::Red: return QColor(255, 0, 0);
  }
  return QColor();
}

ScaleDialog::ScaleDialog(const ScaleSettings& settings, SerialPort& port, int which) : session_(settings, port, which) {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  build();
}

ScaleDialog::~ScaleDialog() {
  timer_.stop();
  dialog_.reset();
  vars().erase(kPortVar);
}

void ScaleDialog::build() {
  // `NCPORT`: the chosen port, or a blank the operator fills in.
  vars().set(kPortVar, session_.NCPORT());

  dialog_ = std::make_unique<ui::Dialog>(scaleDialogTitle(), kWidth, kHeight);
  ui::Dialog& d = *dialog_;
  {
    QPalette p = d.palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    d.setPalette(p);
    d.setAutoFillBackground(true);
  }

  d.label(8, 8, "", 182, 48).frame();
  display_ = &d.label(12, 12, "", 174, 40).centred().name("NWEI");
  display_->setFont(ui::makeFont(kDisplayFont));
  display_->colours(scaleColour(ScaleColour::Green), scaleColour(ScaleColour::Black));
  display_->setText(ui::qs(session_.displayText()));

  if (session_.showsPortField()) {
    d.label(63, 8, "Scale");
    portField_ =
        &d.entry(62, 29, 10, 12, kPortVar, "!").when([this] { return session_.portFieldEditable(); }).valid([this] {
          return portFieldLeft();
        });
    d.initialFocus(portField_);
  }

  d.button(60, 72, 50, 15, th("&ยอมรับ"), [this] { acceptPressed(); }).name("accept");
  // Always a way out, whatever the state or the port; it takes no focus, so
  // a port-number field that refuses to be left cannot swallow its click.
  d.button(60, 130, 50, 15, ui::captionCancel(), [this] { cancel(); }).name("cancel").setFocusPolicy(Qt::NoFocus);

  d.canClose([this] { return session_.canClose() || openFailed_; });
  d.onInit([this] { start(); });
}

void ScaleDialog::exec() {
  dialog_->exec();
  timer_.stop();
  session_.finish(cancelled_);
}

// `DISPLAYW` as the dialog opens.
void ScaleDialog::start() {
  switch (session_.DISPLAYW(now())) {
    case ScaleSession::Start::Reading: arm(); break;
    case ScaleSession::Start::NeedPort:
      if (portField_) portField_->setFocus(Qt::OtherFocusReason);
      break;
    case ScaleSession::Start::OpenFailed: reportOpenFailure(); break;
  }
}

// `MULTISCL`: leaving the port-number field.
bool ScaleDialog::portFieldLeft() {
  if (ending_) return true;  // the dialog closes: open nothing
  ScaleSession::Start s = ScaleSession::Start::NeedPort;
  if (!session_.MULTISCL(vars().text(kPortVar), now(), &s)) return false;
  if (s == ScaleSession::Start::Reading) arm();
  if (s == ScaleSession::Start::OpenFailed) reportOpenFailure();
  return true;
}

void ScaleDialog::reportOpenFailure() {
  openFailed_ = true;
  if (!reportFailures_) return;
  // After the current event (the dialog showing, a field being left), so
  // the box does not open inside it.
  QTimer::singleShot(0, dialog_.get(), [this] {
    if (ending_) return;
    ui::stop(openFailedMessage(session_.portNumber(), session_.errorText()), noSignalTitle());
  });
}

// `RCOMM`, each time the timer fires.
void ScaleDialog::tick() {
  if (ending_) return;
  PollEvent ev = session_.RCOMM(now());
  if (ev.end != PollEnd::Running) {
    showWeight(ev.recolour);
    if (ev.closeDialog) {
      noSignal_ = ev.noSignal;
      close(kByItself);
      return;
    }
  }
  arm();
}

void ScaleDialog::arm() {
  std::optional<Millis> next = session_.nextWake();
  if (!next || ending_) {
    timer_.stop();
    return;
  }
  timer_.start(static_cast<int>(std::max<Millis::rep>(0, (*next - now()).count())));
}

void ScaleDialog::showWeight(bool recolour) {
  if (recolour) {
    const ScaleColours c = session_.colours();
    display_->colours(scaleColour(c.text), scaleColour(c.background));
  }
  display_->setText(ui::qs(session_.displayText()));
}

void ScaleDialog::acceptPressed() {
  if (ending_) return;
  if (session_.acceptPressed()) {
    close(kAccepted);
    return;
  }
  ui::sound().tone(kBeepHz, kBeepMs);
}

void ScaleDialog::cancel() {
  if (ending_) return;
  cancelled_ = true;
  close(kCancelled);
}

void ScaleDialog::close(Result r) {
  ending_ = true;
  timer_.stop();
  if (closing_) closing_();
  dialog_->end(r);
}

}  // namespace wb
