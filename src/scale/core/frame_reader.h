#pragma once
// Cuts indicator frames out of the byte stream and judges them: weight,
// sign, stability and acceptance. Pure: the caller feeds the bytes it read
// and the time it read them; nothing here reads a port or runs a timer.
//
// One poll collects one frame. It starts with an empty buffer, skips bytes
// until the start character, collects header + weight characters and
// processes them; the rest of that read is dropped. The poll also ends when
// four seconds pass without a byte, or when kNoiseLimit bytes have passed
// without a start character, so a noisy line ends like a silent one instead
// of keeping the poll alive for ever.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "scale/core/port_setting.h"

namespace wb {

using Millis = std::chrono::milliseconds;  // time since any fixed origin

// `NZEROW`.
enum class Acceptance {
  WaitingForZero = 0,  // "Zero" on: the scale must first show a stable 0
  Weighing = 1,        // weight not accepted
  Accepted = 2,        // stable and not negative
  NoSignal = 3,        // the indicator stayed silent
};

enum class PollEnd {
  Running,     // the poll goes on
  Frame,       // a frame was processed
  Silence,     // four seconds without a byte and nothing collected
  Noise,       // kNoiseLimit bytes without a start character
  Incomplete,  // four seconds without a byte after part of a frame
};

// The judging rules from the [Comm] settings.
struct FrameRules {
  FrameLayout layout;
  bool signFromStatus = false;  // "Minus" on
  int statBit = 3;              // 1-based position of the status character
  int stable = 3;               // repeats after the first frame that make it stable
  bool zeroFirst = false;       // "Zero" on
  bool manual = false;          // "W.Read" "2": the operator accepts
};

class FrameReader {
 public:
  static constexpr Millis kSilence{4000};
  // About four seconds of line at 9600 baud.
  static constexpr std::size_t kNoiseLimit = 4096;

  explicit FrameReader(const FrameRules& rules);

  // Back to the state of a newly opened dialog: no weight, nothing stable,
  // waiting for zero when "Zero" is on, no poll running.
  void reset();
  // The layout of the port that was opened (`COPEN` sets it).
  void setLayout(const FrameLayout& layout) { rules_.layout = layout; }
  const FrameRules& rules() const { return rules_; }

  // --- one poll ---
  void beginPoll(Millis now);
  bool polling() const { return polling_; }
  // Handles the bytes of one read. Returns Frame when a frame completed
  // (the remaining bytes are dropped), Noise when the noise limit was
  // reached, otherwise Running. REQUIRES: polling().
  PollEnd feed(std::string_view bytes, Millis now);
  // Ends the poll when four seconds passed since it began or since its last
  // byte: Silence (no signal) or Incomplete; otherwise Running.
  PollEnd checkSilence(Millis now);
  // The characters collected by the running or last ended poll.
  const std::string& collected() const { return buffer_; }

  // Processes one complete frame (header + weight characters). Exposed so
  // formats can be checked without a poll.
  void processFrame(std::string_view frame);

  // --- the reading state ---
  double weight() const { return weight_; }              // NWEI, kg
  double previousWeight() const { return oldWeight_; }   // NOLDWEI
  int stableCount() const { return checks_; }            // NCHKW
  Acceptance acceptance() const { return acceptance_; }  // NZEROW
  bool isStable() const { return checks_ >= rules_.stable; }

  // --- about the last processed frame ---
  bool hasFrame() const { return haveFrame_; }
  const std::string& lastFrame() const { return frame_; }
  int lastSign() const { return sign_; }
  bool lastGarbled() const { return garbled_; }
  // The acceptance state or the frame error differs from the one after the
  // previous frame (the first frame always counts as a change): the display
  // is recoloured.
  bool acceptanceChanged() const { return changed_; }
  // Automatic acceptance closes the dialog: not manual, stable, above 0
  // and accepted.
  bool closesDialog() const { return closes_; }

  // The last poll brought a garbled frame or only part of one; cleared by
  // the next sound frame. The weight shown is then not the scale's.
  bool frameError() const { return frameError_; }
  // A weight the screen may take: accepted, above 0, not from a frame
  // error.
  bool takeable() const { return acceptance_ == Acceptance::Accepted && weight_ > 0 && !frameError_; }
  // What the accept button does: true closes the dialog with the weight,
  // false means beep.
  bool acceptByHand() const { return isStable() && takeable(); }

 private:
  void endPoll() { polling_ = false; }

  FrameRules rules_;
  double weight_ = 0, oldWeight_ = 0;
  int checks_ = 0;
  Acceptance acceptance_ = Acceptance::Weighing;
  bool haveFrame_ = false;

  bool polling_ = false;
  std::string buffer_;
  Millis lastByte_{0};
  std::size_t skipped_ = 0;

  std::string frame_;
  int sign_ = 1;
  bool garbled_ = false, changed_ = false, closes_ = false, frameError_ = false;
};

}  // namespace wb
