// The title menu's resume prompt: whether to go on from the suspend file.
#pragma once

namespace zr3 {

// Asks whether to resume the interrupted game; true for yes. Every window is closed afterwards.
bool AskResume();

}  // namespace zr3
