#pragma once
// One run of the scale dialog (`READW1`) without its widgets: choosing the
// port, opening it (`COPEN`), the poll on each timer tick (`RCOMM`), the
// accept button, and what is handed to the weighing screen.
//
// The dialog owns the widgets and one timer. It calls DISPLAYW() when it
// opens, MULTISCL() when the port-number field is left, and RCOMM() whenever
// its timer fires, then re-arms the timer for nextWake(). A poll never
// blocks: while it runs, nextWake() asks to be called again every
// kReadInterval to read what arrived, and the poll timer proper restarts
// "Timer" milliseconds after a poll ended.
//
// The session closes the port in its destructor as well, so a dialog torn
// down in any way never leaves the port open.

#include <optional>
#include <string>
#include <string_view>

#include "scale/core/frame_reader.h"
#include "scale/core/scale_settings.h"
#include "scale/core/serial_port.h"

namespace wb {

class VarStore;

// What one call of RCOMM() brought.
struct PollEvent {
  PollEnd end = PollEnd::Running;  // Running: no poll ended at this call
  bool recolour = false;           // repaint the display in colours()
  bool closeDialog = false;        // automatic acceptance, or no signal
  bool noSignal = false;           // show noSignalMessage() after closing
  std::string frame;               // the frame (Frame) or the part collected (Incomplete)
  PortErrors errors;               // line errors the port reported meanwhile
};

// Colours of the weight display, text on background.
enum class ScaleColour { White, Black, Green, Red };
struct ScaleColours {
  ScaleColour text;
  ScaleColour background;
  bool operator==(const ScaleColours&) const = default;
};

class ScaleSession {
 public:
  // While a poll runs, the port is read this often.
  static constexpr Millis kReadInterval{10};

  // `READW1` steps 1 and 2: `which` 1 reads the weigh-in, anything else the
  // weigh-out. `port` must outlive the session.
  ScaleSession(const ScaleSettings& settings, SerialPort& port, int which);
  ~ScaleSession();
  ScaleSession(const ScaleSession&) = delete;
  ScaleSession& operator=(const ScaleSession&) = delete;

  int which() const { return which_; }
  // `NCPORT`: "1" to "4", or " " when "Default" named no port.
  std::string NCPORT() const;
  int portNumber() const { return portNumber_; }  // 0 when none chosen
  // The port-number field is shown when "Default" named no port, and can be
  // edited only while no port is chosen.
  bool showsPortField() const { return showsPortField_; }
  bool portFieldEditable() const { return portNumber_ == 0; }

  enum class Start {
    Reading,     // the port is open and the poll timer runs
    NeedPort,    // no port chosen: put the focus on the port-number field
    OpenFailed,  // the port could not be opened or configured: errorText()
  };
  // Runs when the dialog opens and after a port number was typed.
  Start DISPLAYW(Millis now);
  // Leaving the port-number field: true when the field holds "1" to "4"
  // (reading then starts, or fails as DISPLAYW says); false keeps the focus.
  // `start` receives what DISPLAYW reported.
  bool MULTISCL(std::string_view field, Millis now, Start* start = nullptr);
  // Opens "COM" + NCPORT with its port setting. True only when the line
  // settings were applied.
  bool COPEN();

  // The timer tick. Starts a poll when the poll timer is due, reads the
  // port while a poll runs, and ends the poll by its rules. Calling it
  // early does nothing.
  PollEvent RCOMM(Millis now);
  // When RCOMM() should run next; empty when the port is not open.
  std::optional<Millis> nextWake() const;
  bool isOpen() const { return open_; }
  bool polling() const { return reader_.polling(); }

  // The accept button: true closes the dialog (the weight is stable and
  // accepted); false means a short 900 Hz beep.
  bool acceptPressed() const { return reader_.acceptByHand(); }
  // The dialog's own close (Esc, the window's close box) is allowed only
  // in these states; a cancel button always closes but hands over nothing.
  bool canClose() const { return static_cast<int>(reader_.acceptance()) > 1; }

  // After the dialog closed: stops the timer and closes the port. A
  // cancelled dialog hands over no weight whatever the state.
  void finish(bool cancelled);
  // The weight for the screen: `NWEI` when the dialog was not cancelled and
  // the reader holds a takeable weight (accepted, above 0, no frame error).
  std::optional<double> handedWeight() const;
  // The screen's global that receives it: "CWIN" or "CWOUT".
  const char* weightVariable() const { return which_ == 1 ? "CWIN" : "CWOUT"; }
  // Assigns handedWeight() to weightVariable(); false when there is none.
  bool handOver(VarStore& store) const;

  // The display: `NWEI` through the mask "999,999", trimmed, + " Kg.";
  // frameErrorText() after a garbled or incomplete frame.
  std::string displayText() const;
  // Green on black until the first frame, then by the acceptance state;
  // white on red after a frame error.
  ScaleColours colours() const;

  const FrameReader& reader() const { return reader_; }
  // Why the port could not be opened (ASCII).
  const std::string& errorText() const { return error_; }
  // The setting of the chosen port (defaults when none is chosen).
  const PortSetting& portSetting() const { return setting_; }
  const std::string& device() const { return device_; }

 private:
  void endPoll(Millis now);

  ScaleSettings settings_;
  SerialPort& port_;
  int which_;
  int portNumber_ = 0;
  bool showsPortField_ = false;
  FrameReader reader_;
  PortSetting setting_;
  std::string device_;
  std::string error_;
  bool open_ = false;
  bool timerRunning_ = false;
  Millis nextPoll_{0};
  Millis lastWake_{0};
  bool cancelled_ = false;
};

// `NWEI` through "999,999" without the surrounding blanks ("1,230",
// "-1,230"); a weight too wide for the mask shows as asterisks.
std::string scaleWeightText(double kg);

// The system's texts of this dialog (Windows-874).
std::string scaleDialogTitle();  // "  ค่าน้ำหนักจากเครื่องชั่ง"
std::string noSignalMessage();  // "ไม่สามารถรับสัญญาณน้ำหนักได้ !"
std::string noSignalTitle();   // "  ส่วนการรับสัญญาณน้ำหนัก"
std::string frameErrorText();  // the display after a garbled or missing frame
// Ours, for a port that cannot be opened: names the port and says why.
std::string openFailedMessage(int port, const std::string& detail);

}  // namespace wb
