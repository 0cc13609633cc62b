#include "engine/ui/window_list.h"

namespace zr3 {

// The list is empty until the window toolkit exists.
void DrawWindows() {}
void OpenWindow(WindowObject* /*window*/, uint8_t /*autoClose*/) {}
void CloseAutoWindows() {}

}  // namespace zr3
