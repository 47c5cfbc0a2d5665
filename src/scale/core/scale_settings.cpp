/*
 * Holds the [Comm] keys with their globals and defaults, and reads them into ScaleSettings.
 * slots() pairs each index of kScaleCommKeys with a member, and both the constructor and
 * fromVars() fill members by that shared index. The accessors then read the texts as prefixes or
 * numbers.
 */
#include "scale/core/scale_settings.h"

#include <algorithm>

#include "storage/core/var_store.h"

namespace wb {

// The order here must match slots(); adding a key changes both arrays and their size of 15.
const std::array<CommKey, 15> kScaleCommKeys = {{
    {"Port#1", "CCPORT1", kDefaultPortSetting},
    {"Port#2", "CCPORT2", kDefaultPortSetting},
    {"Port#3", "CCPORT3", kDefaultPortSetting},
    {"Port#4", "CCPORT4", kDefaultPortSetting},
    {"Default", "CCPORT", "1"},
    {"W.Read", "CWREAD", "1"},
    {"Minus", "CMINUS", "0"},
    {"Stable", "CSTABLE", "3"},
    {"Timer", "NINTERV", "300"},
    {"StatBit", "CTLDST", "3"},
    {"Zero", "CZEROW", "0"},
    {"Device1", "CDEVICE1", "/dev/ttyS0"},
    {"Device2", "CDEVICE2", "/dev/ttyS1"},
    {"Device3", "CDEVICE3", "/dev/ttyS2"},
    {"Device4", "CDEVICE4", "/dev/ttyS3"},
}};

namespace {

// The members in the order of kScaleCommKeys.
std::array<std::string*, 15> slots(ScaleSettings& s) {
  return {&s.ports[0], &s.ports[1], &s.ports[2], &s.ports[3],   &s.defaultPort, &s.wRead,      &s.minus,     &s.stable,
          &s.timer,    &s.statBit,  &s.zero,     &s.devices[0], &s.devices[1],  &s.devices[2], &s.devices[3]};
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

ScaleSettings::ScaleSettings() {
  auto s = slots(*this);
  for (std::size_t i = 0; i < s.size(); ++i) *s[i] = std::string(kScaleCommKeys[i].defaultValue);
}

ScaleSettings ScaleSettings::fromVars(const VarStore& store) {
  ScaleSettings r;
  auto s = slots(r);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Value* v = store.find(kScaleCommKeys[i].global);
    if (!v) continue;
    // Text is taken as is and a number as plain text; a global of any other kind leaves the
    // default.
    if (v->isText())
      *s[i] = v->text();
    else if (v->isNumber())
      *s[i] = numberToPlainText(v->number());
  }
  return r;
}

ScaleSettings ScaleSettings::fromGlobals() { return fromVars(vars()); }

// Prefix tests: "2" and "20" both mean manual acceptance, and an empty text means none.
bool ScaleSettings::manualAcceptance() const { return startsWith(wRead, "2"); }
bool ScaleSettings::signFromStatus() const { return startsWith(minus, "1"); }
bool ScaleSettings::zeroFirst() const { return startsWith(zero, "1"); }

// A negative count is clamped to 0.
int ScaleSettings::stableCount() const { return std::max(0, static_cast<int>(textToNumber(stable))); }

int ScaleSettings::statBitPosition() const { return static_cast<int>(textToNumber(statBit)); }

std::chrono::milliseconds ScaleSettings::pollInterval() const {
  return std::chrono::milliseconds(std::max(0L, static_cast<long>(textToNumber(timer))));
}

int ScaleSettings::defaultPortNumber() const {
  // Only the first character counts: "3x" names port 3, while "0", "5" or an empty text name none.
  if (defaultPort.empty() || defaultPort[0] < '1' || defaultPort[0] > '4') return 0;
  return defaultPort[0] - '0';
}

}  // namespace wb
