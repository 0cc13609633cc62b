// The software mouse pointer: a 32 x 32 sprite drawn into a page just before each present and
// erased right after it, its shape rules, and the moves the menus and the field make with it.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zr3 {

// The sheet in the MouseCursor work area: 162 slots of 32 rows x 36 bytes. Slot shape + 40 *
// phase holds the shape shifted right by phase pixels; slots 160 and 161 hold the backgrounds
// saved by the two records. Palette index 16 is transparent.
constexpr int kCursorShapes = 40;
constexpr int kCursorPhases = 4;
constexpr int kCursorSlotWidth = 36;
constexpr int kCursorSlotHeight = 32;
constexpr int kCursorSlotBytes = kCursorSlotWidth * kCursorSlotHeight;
constexpr int kCursorSaveSlot = kCursorShapes * kCursorPhases;

constexpr int32_t kNoShape = -1;

// What DrawMouseCursor saved on one display page.
struct CursorBackground {
  uint32_t saved = 0;
  int32_t width = 0;   // bytes, 36 or fewer when clipped
  int32_t height = 0;  // rows, 32 or fewer
  int32_t source_skip = 0;
  int32_t destination_skip = 0;
  int32_t left_clip = 0;  // bytes cut on the left
  int32_t top_clip = 0;   // rows cut at the top
  int32_t x = 0;          // a multiple of 4
  int32_t y = 0;
  int32_t phase = 0;  // 0 to 3
};

struct MousePointerState {
  int32_t shape = kNoShape;  // 0 to 39, or kNoShape
  platform::Point position;  // the last position given to the system pointer
  uint8_t shown = 1;         // the pointer may be drawn
  CursorBackground backgrounds[2];
};
extern MousePointerState MousePointer;

// The pixel of the sprite that sits on the pointer position, in both directions.
int32_t CursorHotSpot(int32_t shape);
// Where the sprite of shape lands for a pointer at p: the destination rectangle clipped to the
// screen, the clipped parts and the phase (saved 0, destination skip not known yet). A sprite
// wholly off the screen gets width and height 0.
CursorBackground CursorRect(int32_t shape, platform::Point p);

// Draws the pointer into surface page (1 the back buffer, 0 the shown page), saving what lies
// under it in the record of that page (chosen by PageParity); RestoreMouseCursor puts it back.
void DrawMouseCursor(int page);
void RestoreMouseCursor(int page);

// Chooses the shape for the present frame by game mode and control layer.
void UpdateCursorShape();
// The field's rule: an arrow toward the pointer from the leader, or a menu's hit test.
void UpdateFieldCursorShape();

// Moves the pointer at once; while it is hidden the logic's position follows.
void SetMousePos(int x, int y);
// Moves the pointer to (x, y) over a few presented frames (at once while the keyboard or
// joystick is in use).
void GlideMouseTo(int x, int y);
void ShowMouseCursor();
void HideMouseCursor();
int32_t GetCursorShape();
void SetCursorShape(int32_t shape);

// After the field view scrolled: moves the pointer with the leader when it was near the leader.
void KeepCursorOnLeader();
// Puts the pointer one step ahead of the leader (map entry).
void PlaceCursorAheadOfLeader();

}  // namespace zr3
