#pragma once
// Kind codes: the code of a transaction kind keys its running numbers,
// prefixes its audit keys and selects its balance rule. "TRK01" ...
// "TRK05" are the weighings, "MON01" ... "MON04" the money documents,
// "STK01" production; their detail lines go by "MON_1", "MON_2", "STK_1".

#include <string_view>

namespace wb {

inline constexpr int kWeighingKindCount = 5;
// The code of weighing kind n is kWeighingCodes[n - 1].
inline constexpr const char* kWeighingCodes[kWeighingKindCount] = {"TRK01", "TRK02", "TRK03", "TRK04", "TRK05"};

// The weighing kind (1-5) of "TRK01" ... "TRK05" (any case, trailing
// blanks ignored); 0 for any other text.
int weighingKindOf(std::string_view code);

// The alias under which a transaction screen opens its table.
inline constexpr const char* kWdata = "wdata";

}  // namespace wb
