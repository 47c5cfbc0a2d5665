#pragma once
// The [Comm] settings the scale link reads, taken from the process-wide
// globals the shell loads from the settings file. A global that is absent
// (a tool that loaded no settings) takes the key's default.

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "scale/core/port_setting.h"

namespace wb {

class VarStore;

// One [Comm] key this link reads: the key in the file, its global, default.
struct CommKey {
  std::string_view key;
  std::string_view global;
  std::string_view defaultValue;
};

// "Port#1".."Port#4", "Default", "W.Read", "Minus", "Stable", "Timer",
// "StatBit", "Zero", "Device1".."Device4".
extern const std::array<CommKey, 15> kScaleCommKeys;

struct ScaleSettings {
  std::array<std::string, 4> ports;    // CCPORT1..CCPORT4: port setting texts
  std::array<std::string, 4> devices;  // CDEVICE1..CDEVICE4: device of COM1..COM4
  std::string defaultPort;             // CCPORT
  std::string wRead;                   // CWREAD
  std::string minus;                   // CMINUS
  std::string stable;                  // CSTABLE
  std::string timer;                   // NINTERV
  std::string statBit;                 // CTLDST
  std::string zero;                    // CZEROW

  // Every key at its default.
  ScaleSettings();
  static ScaleSettings fromVars(const VarStore& store);
  // From the process-wide globals, vars().
  static ScaleSettings fromGlobals();

  // Settings compare as prefixes and convert numbers where used.
  bool manualAcceptance() const;  // "W.Read" begins with "2"
  bool signFromStatus() const;    // "Minus" begins with "1"
  bool zeroFirst() const;         // "Zero" begins with "1"
  int stableCount() const;
  int statBitPosition() const;
  std::chrono::milliseconds pollInterval() const;  // never negative
  // The port "Default" names, 1 to 4, or 0 when it names none.
  int defaultPortNumber() const;
};

}  // namespace wb
