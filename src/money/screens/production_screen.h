#pragma once
// The production screen (SKPROC1): production documents with their product
// lines, over the shared document screen. `level` is the user's rights
// digit for the screen, 1-6.

namespace wb {

void SKPROC1(int level);

// The name of the line list, for the robot and the tour.
inline constexpr const char* kProductLinesName = "productLines";

}  // namespace wb
