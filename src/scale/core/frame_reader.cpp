#include "scale/core/frame_reader.h"

#include "storage/core/var_store.h"

namespace wb {

FrameReader::FrameReader(const FrameRules& rules) : rules_(rules) { reset(); }

void FrameReader::reset() {
  weight_ = oldWeight_ = 0;
  checks_ = 0;
  acceptance_ = rules_.zeroFirst ? Acceptance::WaitingForZero : Acceptance::Weighing;
  haveFrame_ = false;
  polling_ = false;
  buffer_.clear();
  skipped_ = 0;
  frame_.clear();
  sign_ = 1;
  garbled_ = changed_ = closes_ = frameError_ = false;
}

void FrameReader::beginPoll(Millis now) {
  polling_ = true;
  buffer_.clear();
  lastByte_ = now;
  skipped_ = 0;
}

PollEnd FrameReader::feed(std::string_view bytes, Millis now) {
  const auto frameLength = static_cast<std::size_t>(rules_.layout.frameLength());
  for (char c : bytes) {
    // Every byte, even a skipped one, shows the line is alive.
    lastByte_ = now;
    if (buffer_.empty() && static_cast<unsigned char>(c) != rules_.layout.startChar) {
      if (++skipped_ >= kNoiseLimit) {
        endPoll();
        acceptance_ = Acceptance::NoSignal;
        return PollEnd::Noise;
      }
      continue;
    }
    buffer_ += c;
    if (buffer_.size() >= frameLength) {
      endPoll();
      processFrame(buffer_);
      return PollEnd::Frame;
    }
  }
  return PollEnd::Running;
}

PollEnd FrameReader::checkSilence(Millis now) {
  if (!polling_ || now - lastByte_ < kSilence) return PollEnd::Running;
  endPoll();
  if (!buffer_.empty()) {
    frameError_ = true;
    return PollEnd::Incomplete;
  }
  acceptance_ = Acceptance::NoSignal;
  return PollEnd::Silence;
}

void FrameReader::processFrame(std::string_view frame) {
  frame_.assign(frame);
  const Acceptance before = acceptance_;

  // Sign: the bit of value 2 of the status character. A position outside
  // the frame carries no sign.
  sign_ = 1;
  if (rules_.signFromStatus && rules_.statBit >= 1 && static_cast<std::size_t>(rules_.statBit) <= frame.size()) {
    auto status = static_cast<unsigned char>(frame[rules_.statBit - 1]);
    if (status & 0x02) sign_ = -1;
  }

  // The weight field is the tail of the frame. A control character in it
  // means the line garbled the frame: keep the previous weight and leave
  // the stability count alone, so a garbled frame neither confirms nor
  // breaks a stable weight.
  const auto wl = static_cast<std::size_t>(rules_.layout.weightLength);
  std::string_view field = frame.size() > wl ? frame.substr(frame.size() - wl) : frame;
  garbled_ = false;
  for (char c : field)
    if (static_cast<unsigned char>(c) < 32) garbled_ = true;
  const bool errorBefore = frameError_;
  frameError_ = garbled_;

  if (garbled_) {
    weight_ = oldWeight_;
  } else {
    // Points and blanks are dropped: "012.5" reads as 125.
    std::string digits;
    for (char c : field)
      if (c == '+' || c == '-' || (c >= '0' && c <= '9')) digits += c;
    weight_ = textToNumber(digits) * sign_;
    if (weight_ == 0) weight_ = 0;  // no -0 on the display

    if (weight_ == oldWeight_) {
      if (checks_ < rules_.stable) ++checks_;
    } else {
      oldWeight_ = weight_;
      checks_ = 0;
    }
  }

  const bool stable = isStable();
  if (acceptance_ == Acceptance::WaitingForZero && weight_ == 0 && stable) acceptance_ = Acceptance::Weighing;
  if (acceptance_ != Acceptance::WaitingForZero)
    acceptance_ = stable && weight_ >= 0 ? Acceptance::Accepted : Acceptance::Weighing;

  changed_ = !haveFrame_ || acceptance_ != before || frameError_ != errorBefore;
  haveFrame_ = true;
  closes_ = !rules_.manual && stable && takeable();
}

}  // namespace wb
