// What the magic draw routines share: a part's picture drawn plain or scaled, the two ways of
// placing a part on the screen, the lock of the back buffer and the overlay-only bit.
#pragma once

#include <cstdint>

#include "engine/display.h"
#include "engine/pixel_view.h"
#include "platform/display.h"

namespace zr3 {

constexpr int32_t kPartSkipped = 0x40;  // attribute bit: not drawn by the draw routines
constexpr int32_t kPartNoSecond = 0x400;
constexpr int32_t kOwnSetChipBank = 720;
constexpr int32_t kOwnSetFirstPattern = 0x700;

struct ScreenPoint {
  int64_t x = 0;
  int64_t y = 0;
};

// fine x - camera fine x, fine y - height - camera fine y.
ScreenPoint CameraRelative(int32_t part);
// fine x - camera fine x + 32, fine y - height - camera fine y + 16.
ScreenPoint CameraPlace(int32_t part);
// fine x - 16 (origin x - 3), fine y - height - 16 (origin y - 2), by the battle field's origin.
ScreenPoint OriginPlace(int32_t part);

// A part index that names an actor record (the draw routines skip -1 and anything else).
bool IsPart(int32_t part);
int32_t PartPattern(int32_t part);  // pattern base + frame
int32_t PartField(int32_t part, size_t field);
bool PartHas(int32_t part, int32_t bits);

// The pattern of the chip bank drawn by DrawSpriteTiles with (x, y) its anchor; a pattern
// outside the sheet draws nothing.
void DrawPattern(int64_t x, int64_t y, int32_t chip_bank, int64_t pattern, int mode,
                 const PixelView& view);
// The same scaled by sx / 16 and sy / 16 with (x, y) its top-left corner.
void DrawPatternScaled(int64_t x, int64_t y, int32_t sx, int32_t sy, int32_t chip_bank,
                       int64_t pattern, int mode, const PixelView& view);
// A part's own pattern in its own chip bank.
void DrawPart(int32_t part, ScreenPoint at, int mode, const PixelView& view);
void DrawPartScaled(int32_t part, ScreenPoint at, int32_t sx, int32_t sy, int mode,
                    const PixelView& view);

// The mathematical remainder, 0 to m - 1.
inline int64_t Mod(int64_t v, int64_t m) {
  return ((v % m) + m) % m;
}

// Runs draw with the locked back buffer, unless the lock gave no pixels.
template <class Draw>
void WithBackBuffer(Draw draw) {
  LockSurface(platform::kBackSurface);
  if (LockedBits != nullptr) draw(LockedView());
  UnlockSurface();
}

// Bit 0x2000 of SystemFlags: the battle view shows only the overlay hook and the effects.
void SetOverlayOnly(bool on);

}  // namespace zr3
