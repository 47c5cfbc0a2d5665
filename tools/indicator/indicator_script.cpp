/*
 * Turns indicator script text into a list of timed steps, builds ready-made scripts for a steady
 * weight and for one random truck, and answers what the indicator shows at a given moment of a
 * script. parseScript reads the text line by line, lowercases only the command word and throws
 * ScriptError naming the line at the first problem. Timeline works out each step's starting weight
 * and the total length once, in its constructor, so at() only walks the steps, subtracting their
 * lengths. Sway draws from the caller's generator, so a fixed seed and the same times give the
 * same readings.
 */
#include "indicator_script.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace wbind {

namespace {

// Every parse error goes through here, so each message starts with the 1-based line of the script.
[[noreturn]] void bad(int line, const std::string& what) {
  throw ScriptError("line " + std::to_string(line) + ": " + what);
}

// The whole word must be a finite number: "12x" stops strtod at 'x', and "inf" or "nan" parse but
// fail isfinite. The empty check is needed because strtod on "" leaves end on the terminating '\0'
// and would pass.
double number(const std::string& word, int line, const char* what) {
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(v))
    bad(line, std::string(what) + " expected, found \"" + word + "\"");
  return v;
}

double seconds(const std::string& word, int line) {
  double s = number(word, line, "seconds");
  if (s < 0) bad(line, "seconds cannot be negative");
  return s;
}

// Reads "[KEYWORD] SECONDS" from words[i...]; the keyword is optional.
double timeAfter(const std::vector<std::string>& w, std::size_t i, const char* keyword, int line) {
  // For "weight 500 for 3", i is 2: "for" is skipped and "3" is read; "weight 500 3" is accepted
  // as well. Any word after the seconds is rejected.
  if (i < w.size() && w[i] == keyword) ++i;
  if (i >= w.size()) bad(line, std::string("\"") + keyword + " SECONDS\" expected");
  if (i + 1 < w.size()) bad(line, "unexpected \"" + w[i + 1] + "\"");
  return seconds(w[i], line);
}

}  // namespace

Script parseScript(std::string_view text) {
  Script s;
  std::istringstream in{std::string(text)};
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // The comment is cut before splitting, so "weight 500 # empty" yields two words.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream ws(raw);
    std::vector<std::string> w;
    for (std::string x; ws >> x;) w.push_back(x);
    if (w.empty()) continue;
    // Only the command is case-insensitive; "for" and "over" are compared exactly as written.
    for (char& c : w[0]) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Blank and comment-only lines were already skipped, so this rejects only real lines after
    // "loop".
    if (s.loop) bad(line, "nothing can follow \"loop\"");
    // A step held for ever is never left in Timeline::at, so any later step could never be
    // reached.
    if (!s.steps.empty() && s.steps.back().forever) bad(line, "the weight before this line is held for ever");

    Step st;
    const std::string& cmd = w[0];
    if (cmd == "weight") {
      st.kind = StepKind::Weight;
      if (w.size() < 2) bad(line, "\"weight KG\" expected");
      st.kg = number(w[1], line, "kg");
      // Exactly two words means held for ever, which makes the Timeline duration infinite.
      if (w.size() == 2)
        st.forever = true;
      else
        st.seconds = timeAfter(w, 2, "for", line);
    } else if (cmd == "ramp") {
      st.kind = StepKind::Ramp;
      if (w.size() < 2) bad(line, "\"ramp KG over SECONDS\" expected");
      st.kg = number(w[1], line, "kg");
      st.seconds = timeAfter(w, 2, "over", line);
    } else if (cmd == "sway") {
      st.kind = StepKind::Sway;
      if (w.size() < 2) bad(line, "\"sway KG for SECONDS\" expected");
      // The sign is dropped because the value becomes the bounds -kg..kg of a uniform
      // distribution, which need the lower bound first.
      st.kg = std::fabs(number(w[1], line, "kg"));
      st.seconds = timeAfter(w, 2, "for", line);
    } else if (cmd == "garbled" || cmd == "noise" || cmd == "silent") {
      st.kind = cmd == "garbled" ? StepKind::Garbled : cmd == "noise" ? StepKind::Noise : StepKind::Silent;
      // These commands take no weight, so the time is looked for from the second word.
      st.seconds = timeAfter(w, 1, "for", line);
    } else if (cmd == "loop") {
      if (w.size() > 1) bad(line, "\"loop\" takes nothing after it");
      // "loop" adds no step; the continue skips the push_back below.
      if (s.steps.empty()) bad(line, "nothing to loop over");
      s.loop = true;
      continue;
    } else {
      bad(line, "unknown command \"" + w[0] + "\"");
    }
    s.steps.push_back(st);
  }
  // A file of only blanks and comments has no steps and is refused here.
  if (s.steps.empty()) throw ScriptError("the script has no steps");
  return s;
}

Script steadyScript(double kg) {
  Script s;
  Step st;
  st.kg = kg;
  st.forever = true;
  s.steps.push_back(st);
  return s;
}

Script truckCycle(std::mt19937& rng) {
  // A loaded farm truck: 8 to 30 tonnes, shown to 10 kg.
  std::uniform_int_distribution<int> tens(800, 3000);
  // 800 to 3000 tens gives 8000 to 30000 kg in steps of 10.
  const double kg = tens(rng) * 10.0;
  Script s;
  // One pass is 3+4+2+6+3 = 18 seconds; the sway swings 60 kg either side of the weight the ramp
  // reached.
  s.steps = {
      {StepKind::Weight, 0, 3, false},   // empty scale
      {StepKind::Ramp, kg, 4, false},    // drives on, weight climbs
      {StepKind::Sway, 60, 2, false},    // settles
      {StepKind::Weight, kg, 6, false},  // steady: the reading is taken
      {StepKind::Ramp, 0, 3, false},     // drives off
  };
  return s;
}

Timeline::Timeline(Script script) : script_(std::move(script)) {
  // Only Weight and Ramp change the weight a step starts from; the other kinds inherit it. A
  // script begins at 0 kg.
  double kg = 0;
  for (const Step& st : script_.steps) {
    startKg_.push_back(kg);
    if (st.kind == StepKind::Weight || st.kind == StepKind::Ramp) kg = st.kg;
    duration_ = st.forever ? std::numeric_limits<double>::infinity() : duration_ + st.seconds;
  }
  endKg_ = kg;
}

Moment Timeline::at(double t, std::mt19937& rng) const {
  Moment m;
  // Wrapping needs a finite, non-zero length: with a step held for ever, t is used as it is. Truck
  // example: length 18, t = 40 becomes 4, which falls in the ramp.
  if (script_.loop && duration_ > 0 && std::isfinite(duration_)) t = std::fmod(t, duration_);
  for (std::size_t i = 0; i < script_.steps.size(); ++i) {
    const Step& st = script_.steps[i];
    // Each step covers [start, start + seconds); subtracting makes t relative to the next step,
    // and a zero-length step is always passed over.
    if (!st.forever && t >= st.seconds) {
      t -= st.seconds;
      continue;
    }
    const double from = startKg_[i];
    switch (st.kind) {
      case StepKind::Weight: m.reading.kg = std::lround(st.kg); break;
      case StepKind::Ramp:
        // Linear move from the starting weight: 0 to 20000 kg over 4 s gives 5000 kg at t = 1.
        m.reading.kg = std::lround(from + (st.kg - from) * (st.seconds > 0 ? t / st.seconds : 1));
        m.reading.motion = true;
        break;
      case StepKind::Sway: {
        std::uniform_real_distribution<double> swing(-st.kg, st.kg);
        m.reading.kg = std::lround(from + swing(rng));
        m.reading.motion = true;
        break;
      }
      case StepKind::Garbled:
        // The weight stays where it was; only the flag marks the field as damaged.
        m.reading.kg = std::lround(from);
        m.reading.garbled = true;
        break;
      // Noise and Silent leave the reading at its defaults, since no frame is built from it.
      case StepKind::Noise: m.output = Output::Noise; break;
      case StepKind::Silent: m.output = Output::Silent; break;
    }
    return m;
  }
  // Reached only when t is beyond every step of a script that does not loop.
  m.reading.kg = std::lround(endKg_);  // past the end: the last weight, steady
  return m;
}

}  // namespace wbind
