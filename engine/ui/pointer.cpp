#include "engine/ui/pointer.h"

namespace zr3 {

// No pointer sprite is drawn until the pointer's sheet and shape rules exist.
void DrawMouseCursor(int /*page*/) {}
void RestoreMouseCursor(int /*page*/) {}
void UpdateCursorShape() {}
void ShowMouseCursor() {}
void HideMouseCursor() {}

}  // namespace zr3
