#pragma once
// The program's composition: which screen each command of the main window
// runs. The shell knows the commands by name and rights position only.

namespace wb {

// Attaches every built screen to its command; call once before MAIN.
void attachScreens();

}  // namespace wb
