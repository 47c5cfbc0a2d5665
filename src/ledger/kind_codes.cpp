/*
 * Maps a weighing code to its 1-based kind from the fixed list.
 */
#include "kind_codes.h"

#include <string>

#include "storage/core/text.h"

namespace wb {

int weighingKindOf(std::string_view code) {
  // Example: "trk03  " becomes "TRK03", giving 3.
  const std::string c = upper(trimRight(code));
  for (int n = 1; n <= kWeighingKindCount; ++n)
    if (c == kWeighingCodes[n - 1]) return n;
  return 0;
}

}  // namespace wb
