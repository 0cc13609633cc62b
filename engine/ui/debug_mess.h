// The diagnostic box: for states that should not happen, a message at the top of the screen and
// a choice of "強制終了" (quit the program) or "強制継続" (go on), shown once per run.
#pragma once

#include "engine/ui/select_menu.h"

namespace zr3 {

extern SelectMenu DebugMessWindow;

// Shows text (CP932, no arguments) and returns when "強制継続" is chosen; "強制終了" posts a quit,
// which the next message pump throws. Only the first call of a run shows a box; later calls
// return at once. Called on another thread it hands the box to the main thread, which shows it
// at its next message pump, and returns at once.
void DebugMess(PackedText text);
// Shows the box that another thread raised, if any; the message pump calls it.
void ShowPendingDebugMess();

namespace detail {
// Lets the next DebugMess show its box again and drops a box handed over but not yet shown, and
// the box's cached frame (it lies in a work area a test frees): the tests run one after another
// in a process, the game once.
void ForgetDebugMess();
}  // namespace detail

}  // namespace zr3
