#pragma once
// The function registry behind registerFunction(), and the standard
// functions it starts with.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr.h"

namespace wb::expr {

struct FunctionEntry {
  std::string name;  // upper case
  int minArgs = 0;
  int maxArgs = 0;
  Function fn;
  bool abbreviable = false;
};

// The function a call names: its exact name, else the one abbreviable
// function whose name it begins (four letters or more). Throws
// RuntimeError(UnknownFunction) at `pos` for none or several. Entries live
// as long as the process.
const FunctionEntry& findFunction(std::string_view name, int pos);
// Changes whenever a function is registered.
std::uint64_t registryGeneration();

// The time DATE(), TIME() and SECONDS() read (setEvalClock).
std::chrono::system_clock::time_point evalNow();

// The standard functions (builtins.cpp), registered as abbreviable.
std::vector<FunctionEntry> standardFunctions();

}  // namespace wb::expr
