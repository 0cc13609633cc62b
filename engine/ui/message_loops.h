// The modal loops that show text in the message window (with its pacing, sounds and page
// modes), the fixed prompts built on them, the immediate speaker's line, and the full-screen
// caption that glows in over a dimmed scene.
#pragma once

#include <cstdint>

#include "engine/ui/window.h"

namespace zr3 {

// Field frames before the next talk check; the closing prompts set it so that the key that
// closed a message does not start the next talk. The field counts it down.
extern uint32_t TalkCooldown;
// The place-name box that scripts and screens open, and the field frames it has left; a message
// never stays under it.
extern Window PlaceNameBox;
extern uint32_t PlaceNameCountdown;
// Stops the countdown and closes the box.
void ClosePlaceNameBox();

// Typesets the message until its end code and returns the byte behind it (the next message of
// a sequence). The window stays open.
const uint8_t* RunMessage(const uint8_t* text);
// One page wait.
void WaitMessageKey();
// A page wait, then the window closes.
void WaitKeyAndCloseMessage();
void CloseMessage();
// Empties the window for a new page, with a chime.
void ClearMessageWithChime();

// A speaker's line on the window's first line at once, without waiting; the next RunMessage
// goes on below it. ShowMessageLineNow returns the byte behind the line's terminator.
void ShowMessageNow(const uint8_t* text);
const uint8_t* ShowMessageLineNow(const uint8_t* text);

// A full-screen caption of lines separated by the byte 1 (at most 19 lines of 99 bytes), drawn
// line by line in glowing bands until confirm or cancel shows the rest at once; waits for a key
// and wipes it away. Returns the byte behind the text's terminator.
const uint8_t* ShowCaptionScroll(const uint8_t* text);

}  // namespace zr3
