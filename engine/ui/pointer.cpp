/*
 * Draws a software mouse pointer into display pages, picks its shape and moves it. DrawMouseCursor
 * saves the pixels under the sprite into a record and a sheet slot before it paints, and
 * RestoreMouseCursor puts them back from that record, so the pointer may move in between. The
 * shape comes from the game mode, the control layer and the pointer's direction from the leader;
 * kNoShape suppresses drawing. Moves go through PlacePointer, and LeaderViewOffset links
 * PlaceCursorAheadOfLeader to later calls of KeepCursorOnLeader.
 */
#include "engine/ui/pointer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/timers.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "platform/input.h"
#include "state/game_state.h"

namespace zr3 {

MousePointerState MousePointer;

namespace {

constexpr int kScreenW = static_cast<int>(ScreenWidth);
constexpr int kScreenH = static_cast<int>(ScreenHeight);

constexpr uint8_t kClear = 16;
constexpr uint32_t kFieldLayer = 0x10;
constexpr uint32_t kMenuLayer = 0x11;

// Shapes 16-23 and 24-31 are the walking arrows near and far from the leader.
constexpr int32_t kNearArrows = 16;
constexpr int32_t kFarArrows = 24;
constexpr uint8_t kNoDirection = 8;

// The leader's position relative to the camera when the pointer last followed it.
platform::Point LeaderViewOffset;

// The background record of surface page: the back buffer's is chosen by PageParity. Record r
// saves into sheet slot 160 + r.
int RecordIndex(int page) {
  // With PageParity 0 the back buffer uses record 0 and the shown page record 1; with PageParity 1
  // they trade places, so a record stays with its page when a flip changes the parity.
  return static_cast<int>((page == 1 ? PageParity : PageParity ^ 1) & 1);
}

uint8_t* Slot(int slot) {
  return MouseCursor + static_cast<ptrdiff_t>(slot) * kCursorSlotBytes;
}

// Copies the record's rectangle between the locked surface and the sheet slot.
void CopyBackground(const CursorBackground& b, int slot, bool to_screen) {
  for (int row = 0; row < b.height; ++row) {
    uint8_t* screen = LockedBits + static_cast<ptrdiff_t>(b.y + row) * LockedPitch + b.x;
    uint8_t* saved = Slot(slot) + (b.top_clip + row) * kCursorSlotWidth + b.left_clip;
    if (to_screen) {
      std::memcpy(screen, saved, b.width);
    } else {
      std::memcpy(saved, screen, b.width);
    }
  }
}

// Draws the rows of the pre-shifted shape over the locked surface, four pixels at a time.
platform::Rect AreaOf(const CursorBackground& b) {
  return {b.x, b.y, b.x + b.width, b.y + b.height};
}

void DrawSprite(const CursorBackground& b, int32_t shape) {
  const uint8_t* sprite = Slot(shape + kCursorShapes * b.phase);
  for (int row = 0; row < b.height; ++row) {
    uint8_t* out = LockedBits + static_cast<ptrdiff_t>(b.y + row) * LockedPitch + b.x;
    const uint8_t* in = sprite + (b.top_clip + row) * kCursorSlotWidth + b.left_clip;
    // Groups of four are written whole, so the width has to be a multiple of 4. Clipping at the
    // left keeps that, as x was rounded to 4 first; at the right it needs a screen width divisible
    // by 4.
    for (int c = 0; c < b.width; c += 4) {
      if (in[c] == kClear && in[c + 1] == kClear && in[c + 2] == kClear && in[c + 3] == kClear) {
        continue;
      }
      for (int k = c; k < c + 4; ++k) {
        if (in[k] != kClear) out[k] = in[k];
      }
    }
  }
}

void PlacePointer(int x, int y) {
  MousePointer.position = {x, y};
  platform::SetPointerPosition({x, y});
  if (!MousePointer.shown) VirtualMousePos = {x, y};
}

int32_t MenuShape(platform::Point p) {
  return ActiveWindow != nullptr ? ActiveWindow->HitTest(p.x, p.y) : kShapeArrow;
}

const uint8_t* LeaderRecord() {
  return CurrentState.Bytes() + GameState::kActors;
}

// The leader's fine position relative to the camera's.
platform::Point LeaderOnView() {
  const size_t leader = GameState::kActors;
  return {
      CurrentState.I32(leader + GameState::kActorFineX) - CurrentState.I32(GameState::kCameraFineX),
      CurrentState.I32(leader + GameState::kActorFineY) -
          CurrentState.I32(GameState::kCameraFineY)};
}

}  // namespace

int32_t CursorHotSpot(int32_t shape) {
  return shape == 8 || shape == 9 ? 6 : 15;
}

CursorBackground CursorRect(int32_t shape, platform::Point p) {
  const int32_t x0 = p.x - CursorHotSpot(shape);
  const int32_t y0 = p.y - CursorHotSpot(shape);
  CursorBackground b;
  // For shape 0 at p.x = 5, x0 is -10: x rounds down to -12 and the phase is 2. The clip below
  // then cuts 12 bytes on the left and leaves a width of 24.
  b.x = x0 & ~3;
  b.phase = x0 & 3;
  b.width = kCursorSlotWidth;
  if (b.x < 0) {
    b.left_clip = -b.x;
    b.width = kCursorSlotWidth + b.x;
    b.x = 0;
  } else if (b.x + kCursorSlotWidth - 1 >= kScreenW) {
    b.width = kScreenW - b.x;
  }
  b.height = kCursorSlotHeight;
  if (y0 < 0) {
    b.top_clip = -y0;
    b.height = kCursorSlotHeight + y0;
    b.y = 0;
  } else {
    b.y = y0;
    if (y0 + kCursorSlotHeight - 1 >= kScreenH) b.height = kScreenH - y0;
  }
  // A sprite wholly off the screen covers nothing.
  if (b.width <= 0 || b.height <= 0) b.width = b.height = 0;
  b.source_skip = kCursorSlotWidth - b.width;
  return b;
}

void DrawMouseCursor(int page) {
  const int32_t shape = MousePointer.shape;
  if (!MousePointer.shown || shape < 0 || shape >= kCursorShapes || MouseCursor == nullptr) return;
  CursorBackground b = CursorRect(shape, GetMousePos());
  if (b.width == 0) return;
  LockSurfaceArea(page, AreaOf(b));
  if (LockedBits != nullptr) {
    const int r = RecordIndex(page);
    b.destination_skip = LockedPitch - b.width;
    b.saved = 1;
    // The background has to be saved before the sprite is drawn, or the restore would put pointer
    // pixels back. The record is stored after a successful lock, so a failed one leaves the old
    // record untouched.
    CopyBackground(b, kCursorSaveSlot + r, false);
    DrawSprite(b, shape);
    MousePointer.backgrounds[r] = b;
  }
  UnlockSurface();
}

void RestoreMouseCursor(int page) {
  const int r = RecordIndex(page);
  CursorBackground& b = MousePointer.backgrounds[r];
  if (!b.saved || MouseCursor == nullptr) return;
  // Cleared before the lock so that one save is put back at most once, even if locking fails.
  b.saved = 0;
  LockSurfaceArea(page, AreaOf(b));
  if (LockedBits != nullptr) CopyBackground(b, kCursorSaveSlot + r, true);
  UnlockSurface();
}

void UpdateCursorShape() {
  switch (GetGameMode()) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 8:
      UpdateFieldCursorShape();
      break;
    case 2:
    case 6:
      MousePointer.shape = GetControlLayer() == kMenuLayer ? MenuShape(GetMousePos()) : kShapeArrow;
      break;
    default:
      MousePointer.shape = kNoShape;
      break;
  }
}

void UpdateFieldCursorShape() {
  const platform::Point p = GetMousePos();
  const uint32_t layer = GetControlLayer();
  if (layer == kMenuLayer) {
    MousePointer.shape = MenuShape(p);
    return;
  }
  if (layer != kFieldLayer) {
    MousePointer.shape = kShapeArrow;
    return;
  }
  if (!Hooks.player_in_control()) {
    // The pointer disappears while scripts move the party.
    MousePointer.shown = 0;
    MousePointer.shape = kShapeArrow;
    return;
  }
  int32_t shape = kShapeArrow;
  if (IsPointOnScreen(p)) {
    const uint8_t d = DirMaskToIndex(MouseDirectionFromActor(LeaderRecord(), p));
    if (d < kNoDirection) {
      // Direction 3 gives shape 19 when near, 27 when far and 3 otherwise; near wins if both are
      // set. An index of 8 or more keeps the plain arrow.
      shape = MouseNear ? d + kNearArrows : MouseFar ? d + kFarArrows : d;
    }
  }
  MousePointer.shape = shape;
  // Undoes the hiding above once the player is in control again and the pointer is the device in
  // use.
  if (PointerInUse) MousePointer.shown = 1;
}

void SetMousePos(int x, int y) {
  PlacePointer(x, y);
}

void GlideMouseTo(int x, int y) {
  const platform::Point p = GetMousePos();
  if (p.x == x && p.y == y) return;
  if (!PointerInUse) {
    PlacePointer(x, y);
    return;
  }
  MousePointer.shape = kShapeArrow;
  const int d = std::max(std::abs(x - p.x), std::abs(y - p.y));
  // From x 100 to 200 the distance is 100, so n is 4 and frames are presented at 125, 150 and 175.
  // Steps are computed from the start point, so rounding does not add up. The target itself is set
  // after the loop, without a present.
  const int n = d < 80 ? 3 : d < 256 ? 4 : 6;
  for (int i = 1; i < n; ++i) {
    PlacePointer(p.x + i * (x - p.x) / n, p.y + i * (y - p.y) / n);
    WaitFrame();
    PresentAndStartFrameWait(0);
  }
  PlacePointer(x, y);
}

void ShowMouseCursor() {
  MousePointer.shown = 1;
}

void HideMouseCursor() {
  MousePointer.shown = 0;
}

int32_t GetCursorShape() {
  return MousePointer.shape;
}

void SetCursorShape(int32_t shape) {
  MousePointer.shape = shape;
}

void KeepCursorOnLeader() {
  const platform::Point s = LeaderOnView();
  const platform::Point o = LeaderViewOffset;
  // Stored before the early return and the distance test, so a call deals with the leader's latest
  // move alone and a pointer that was far away does not catch up later.
  LeaderViewOffset = s;
  if (s.x == o.x && s.y == o.y) return;
  const platform::Point p = GetMousePos();
  // A leader going from (300, 200) to (308, 200) takes a pointer at (350, 210) along to (358,
  // 210), as it is within 64 pixels of (340, 216) both ways.
  if (std::abs(s.x + 32 - p.x) < 64 && std::abs(s.y + 16 - p.y) < 64) {
    PlacePointer(p.x + (s.x - o.x), p.y + (s.y - o.y));
  }
}

void PlaceCursorAheadOfLeader() {
  const platform::Point s = LeaderOnView();
  // Recording the offset here keeps the next KeepCursorOnLeader from treating this placement as a
  // move of the leader.
  LeaderViewOffset = s;
  static constexpr int kStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  static constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  const uint32_t direction = CurrentState.U32(GameState::kActors + GameState::kActorDirection);
  // The tables run clockwise from left: 0 left, 2 up, 4 right, 6 down. Direction 2 gives (s.x +
  // 48, s.y - 32); 8 or more gives no step.
  const int dx = direction < 8 ? kStepX[direction] : 0;
  const int dy = direction < 8 ? kStepY[direction] : 0;
  PlacePointer(s.x + 48 + 32 * dx, s.y + 16 + 48 * dy);
}

}  // namespace zr3
