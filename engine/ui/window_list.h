// The list of open windows, drawn over the scene bottom first whenever a frame is presented, and
// the modal loop that runs a menu.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ui/text_renderer.h"

namespace zr3 {

class WindowObject;
class Window;
class SelectMenu;

// In drawing order (entry 0 at the bottom); a null entry is a free place. A window is listed at
// most once.
constexpr int kOpenWindowCount = 12;
extern std::array<WindowObject*, kOpenWindowCount> OpenWindowList;
// The menu that RunWindow runs (or ran last); the pointer takes its shape from its hit test.
extern SelectMenu* ActiveWindow;

// Puts the window on top of the list with its auto-close flag (closing it first when it is
// listed, so its frame is blended again); a full list leaves it out and its flag as it was.
void OpenWindow(WindowObject* window, uint8_t autoClose);
// Runs the close hook and clears the window's entry; the list is not packed.
void CloseWindow(WindowObject* window);
void CloseAllWindows();
// Closes every listed window whose auto-close flag is set.
void CloseAutoWindows();
bool IsWindowOpen(const WindowObject* window);
// Moves the listed windows down over the free entries, keeping their order.
void CompactWindowList();
// Clears every entry of the window without its close hook (a window that is going away).
void ForgetWindow(const WindowObject* window);

// Draws every listed window into the locked back buffer, entry 0 first; nothing when the lock
// fails.
void DrawWindows();
// The same, blending every frame anew over the present scene.
void DrawWindowsFull();
void SetWndText(Window* window, PackedText text);

// Paints the scene behind the windows on both display pages, by game mode: the frame renderer
// in the field, battle and scene modes, the screen picture on the title, nothing otherwise.
void PaintSceneBehind();
// The input half of one frame of a modal menu: reads the keys and the pointer, lets the menu
// answer, advances its tick and plays the cursor sound. Returns the menu's answer.
int RunMenuInput(SelectMenu* menu);
// Whether a modal menu goes on after an answer: nothing chosen yet, a refused row, or a cancel
// that is not allowed.
bool MenuKeepsRunning(int result, uint8_t allowCancel);
// The sound of a menu's answer: refused, cancelled (only when allowed) or chosen.
void PlayMenuResultSound(int result, uint8_t allowCancel);

// Runs the menu modally until it answers with a choice, or with a cancel when allowCancel is
// set; plays the menu sounds. The menu stays open for its caller to close.
int RunWindow(SelectMenu* menu, uint8_t allowCancel, uint8_t autoClose, uint8_t restorePointer);

}  // namespace zr3
