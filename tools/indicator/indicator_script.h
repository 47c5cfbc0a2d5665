#pragma once
// The timed sequences the simulated indicator plays: a script file, a
// steady weight, or trucks generated one after another for demonstrations.
// Script lines (docs/formats/indicator.md):
//
//   weight KG [for S]    steady weight; without "for" it is held for ever
//   ramp KG over S       moves to KG in S seconds, in motion
//   sway KG for S        swings up to KG either side, in motion
//   garbled for S        frames whose weight field holds control characters
//   noise for S          random bytes without a start character
//   silent for S         nothing at all
//   loop                 starts again from the first line
//
// "#" starts a comment. After the last line the last weight stays steady.

#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "indicator_frames.h"

namespace wbind {

enum class StepKind { Weight, Ramp, Sway, Garbled, Noise, Silent };

struct Step {
  StepKind kind = StepKind::Weight;
  double kg = 0;         // Weight, Ramp: the target; Sway: the swing
  double seconds = 0;    // how long the step lasts
  bool forever = false;  // "weight KG" without "for"
};

struct Script {
  std::vector<Step> steps;
  bool loop = false;
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError "line N: ..." on a line it cannot read.
Script parseScript(std::string_view text);
// One steady weight for ever.
Script steadyScript(double kg);
// One truck: empty scale, arrival and climb, swaying, settled, leaving.
Script truckCycle(std::mt19937& rng);

enum class Output { Frame, Noise, Silent };

struct Moment {
  Output output = Output::Frame;
  Reading reading;
};

class Timeline {
 public:
  explicit Timeline(Script script);
  // What the indicator sends `seconds` after the script started. `rng`
  // drives the sway.
  Moment at(double seconds, std::mt19937& rng) const;
  // The length of one pass; infinite when a step lasts for ever.
  double duration() const { return duration_; }
  // Past the end of a script that does not loop.
  bool finished(double seconds) const { return !script_.loop && seconds >= duration_; }

 private:
  Script script_;
  std::vector<double> startKg_;  // the weight each step starts from
  double endKg_ = 0;
  double duration_ = 0;
};

}  // namespace wbind
