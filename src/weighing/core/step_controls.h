#pragma once
// Which controls of a weighing screen are usable: the buttons in browse by
// the user's rights level, the fields and buttons of each step, and the
// manual entry of weights. The screen switches its controls by these.

#include <cstdint>
#include <string_view>

namespace wb {

// Browse (TRDISP). Levels: below 2 view and search only; 2 also print; 3
// also weigh; 4 also edit; 5 and above also delete.
struct BrowseButtons {
  bool navigate = true;  // previous, next, first, last, search
  bool weigh = false;
  bool edit = false;
  bool del = false;
  bool print = false;
  bool leave = true;
  // Off in browse: save, cancel, weigh-in, weigh-out, payment buttons.
};
BrowseButtons browseButtons(int level, std::uint32_t records, bool currentDeleted);

// A step (TREDIT). Fields not named are never enterable (amount, quantity,
// net weight, names).
struct StepControls {
  bool ticketTruckDayIn = false;  // ticket, plate, date in, time in
  bool weightIn = false;          // typing the weight in
  bool dayOut = false;            // date out, time out
  bool weightOut = false;         // typing the weight out
  bool header = false;            // party, product ... remarks
  bool money = false;             // deductions, price, payment, cheque, payment buttons; the fee of kind 5
  bool weighInButton = false;
  bool weighOutButton = false;
  bool save = false;  // steps 1 and 2: once the weight is taken
  bool cancel = false;
};
StepControls stepControls(int kind, int step, std::string_view storedStat, int level, bool weightTaken);

// Weights may be typed only in an edit, only at rights level 6 or more,
// and only while the setting Track ([Misc], CTRACK) equals the access
// value of the setting TrackKey ([Misc], CTRACKKEY; an empty key opens
// nothing).
bool manualWeightAllowed(int level);

}  // namespace wb
