// What start-up sets up besides the devices ("InitEtc"), and the orderly shut-down that releases
// everything in its order, whatever start-up reached.
#pragma once

#include <cstdint>

namespace zr3 {

// The input method's state found at start-up, put back at shut-down; -1 when there was none.
extern int32_t SavedImeStatus;

// Input state, fonts and text renderers, the message window, the window layouts, the map cache
// and world block table, the pointer shape, the overlay chips and the empty renderer. False only
// when the message window's memory cannot be had.
bool InitEtc();

// Releases the input method's state, music, sound effects, display, input, the message window,
// both fonts and the work areas, each traced. Quits that arrive meanwhile are ignored.
void FreeResources();

}  // namespace zr3
