// What kind of screen runs, and which layer owns the input.
#pragma once

#include <cstdint>

namespace zr3 {

// 0 start-up, 1 field, 2 battle, 3 cut-scene or picture scene, 4 field with the scrolling
// picture, 5 title, 6 casino games, 7 world map, 8 effect scene with a narrowed view.
extern uint32_t GameMode;
// 0x10 field, 0x11 a menu window, 0x12 the message window, 0xFF the diagnostic box.
extern uint32_t ControlLayer;

void SetGameMode(uint32_t mode);
uint32_t GetGameMode();
void ResetGameMode();

// Saves the present layer and makes layer current. A push onto a full stack is ignored.
void PushControlLayer(uint32_t layer);
// Makes the most recently saved layer current and returns it. A pop from an empty stack leaves
// the layer as it is and returns it.
uint32_t PopControlLayer();
// Drops every saved layer and makes layer current.
void ResetControlLayer(uint32_t layer);
uint32_t GetControlLayer();

namespace detail {
// Lets the next misuse of the layer stack be logged again: the tests run one after another in a
// process, the game once.
void ForgetControlLayerMisuse();
}  // namespace detail

}  // namespace zr3
