// The software mouse pointer drawn into a page around each present.
#pragma once

namespace zr3 {

// Draws the pointer into surface page (1 back buffer, 0 shown page), saving what lies under it.
void DrawMouseCursor(int page);
// Puts back what DrawMouseCursor saved on that page.
void RestoreMouseCursor(int page);
// Chooses the pointer shape for the present frame.
void UpdateCursorShape();
// The pointer may be drawn (shown) or not; input calls these when the device in use changes.
void ShowMouseCursor();
void HideMouseCursor();

}  // namespace zr3
