#pragma once
// FINISH: the exit confirmation, the main window's close guard. Sound cue 8
// plays when it opens; on confirmation cue 9 plays to its end and FINISH
// returns true. "&ยกเลิก", Escape and the close box return false.

namespace wb {

bool FINISH();

}  // namespace wb
