// The frame's input word from keyboard, mouse and joystick, and its key-repeat filter.
#pragma once

#include <cstdint>
#include <span>

#include "platform/events.h"
#include "platform/types.h"

namespace zr3 {

class SelectMenu;

constexpr uint16_t kInputUp = 0x01;
constexpr uint16_t kInputDown = 0x02;
constexpr uint16_t kInputLeft = 0x04;
constexpr uint16_t kInputRight = 0x08;
constexpr uint16_t kInputConfirm = 0x20;
constexpr uint16_t kInputCancel = 0x40;

// How ReadInput reads the mouse.
constexpr uint32_t kInputModeField = 0;         // walk toward the pointer
constexpr uint32_t kInputModeMenu = 1;          // the window's hit test
constexpr uint32_t kInputModeCentre = 2;        // direction from the screen centre
constexpr uint32_t kInputModeConfirm = 0x8000;  // the left button confirms

// The frame's input word: the bits held (InputRaw) and the same bits through the key-repeat
// filter (InputEdge). Read anywhere; written only by the operations below, so that one place
// says when a frame's input changes.
extern const uint16_t& InputRaw;
extern const uint16_t& InputEdge;

// Walk toward the pointer after both buttons were held; cleared by a key or one button alone.
extern uint8_t MouseWalkLatch;
// Both buttons have been held together and not yet both released.
extern uint8_t MouseChordLatch;

bool InitInput();
void ReleaseInput();

// actor: the bytes of an actor record (mode 0 only; null when none). window: the menu whose hit
// test mode 1 reads (null when none).
uint16_t ReadInput(uint32_t mode, const uint8_t* actor, SelectMenu* window);
uint16_t FilterInputRepeat(uint16_t bits, std::span<uint32_t, 6> counters);
// The same through the shared repeat counters (up, down, left, right, confirm, cancel).
uint16_t FilterInputRepeat(uint16_t bits);
// Every shared repeat counter (ResetInputRepeat2: the minigames' own set) back to its start.
void ResetInputRepeat();
void ResetInputRepeat2();

// Reads the devices as ReadInput does and makes the result the frame's input word: InputRaw,
// and InputEdge through the shared repeat counters. Returns InputEdge.
uint16_t PollInput(uint32_t mode, const uint8_t* actor, SelectMenu* window);
// The casino games' read: ReadInput(mode, actor, none) becomes InputRaw, and InputEdge is it
// through the minigames' own repeat counters. Returns InputEdge.
uint16_t PollMinigameInput(uint32_t mode, const uint8_t* actor);
// ReadInput through the shared repeat counters, for a menu's loop: the frame's word stays.
uint16_t ReadRepeatedInput(uint32_t mode, const uint8_t* actor, SelectMenu* window);
// The held keys dropped for the rest of the frame (a leader held by a script's wait).
void DropHeldInput();
// A frame's input word given whole, as scripted frames in tests give it.
void SetFrameInput(uint16_t raw, uint16_t edge);
// Frames until confirm or cancel is pressed; returns the filtered bits.
uint16_t WaitConfirm(bool animate);

// Key state for keys of the key table; false for any other key and while keyboard input is off.
bool IsKeyDown(platform::Key key);
// The key itself when it is in the key table, Key::None otherwise.
platform::Key VirtualKeyToDik(platform::Key key);
// Whether a key is down: through the key table while DirectInputAvailable is set and the table
// knows the key, else the keyboard's own state of it.
bool IsVirtualKeyDown(platform::Key key);
// Forgets the arrow and keypad direction keys, so that none stays down through a NumLock change.
void ReleaseArrowKeys();

bool InitJoyStick();
uint16_t ReadJoyStick();

// Direction bits from the actor's place on the screen toward p; 0 when p is on the actor.
// Also sets MouseNear and MouseFar.
uint16_t MouseDirectionFromActor(const uint8_t* actor, platform::Point p);
// Direction bits from (320, 192) toward p; 0 near that point.
uint16_t MouseDirectionFromCentre(platform::Point p);

// The direction number (0 left, 1 up-left, 2 up, ... 7 down-left) of the direction bits in the
// low four bits; 8 for none or for opposite keys alone.
uint8_t DirMaskToIndex(uint16_t bits);

}  // namespace zr3
