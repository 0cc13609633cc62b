// The draw routines that paint effect parts: scaled, faded, in a chosen order or along chains.
#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "battle/magic/draw/draw_routines.h"
#include "battle/magic/draw/effect_parts.h"
#include "battle/magic/effect_sprites.h"

namespace zr3 {

namespace {

namespace F = EffectField;

constexpr int32_t kOpaque = 255;
constexpr int32_t kChainFrom = 161;  // magics 10 and 12 draw their chains from this frame on

// A kind outside the table gives no size, and the callers then skip the part instead of reading
// past the array.
std::optional<int32_t> SizeOf(std::span<const int32_t> sizes, int32_t kind) {
  if (kind < 0 || static_cast<size_t>(kind) >= sizes.size()) return std::nullopt;
  return sizes[static_cast<size_t>(kind)];
}

// 255 stays opaque; any other fade level w58 is halved.
int32_t HalvedFade(int32_t part) {
  const int32_t fade = PartField(part, F::kW58);
  return fade == kOpaque ? kOpaque : fade / 2;
}

ScreenPoint Moved(ScreenPoint p, int64_t dx, int64_t dy) {
  return {p.x + dx, p.y + dy};
}

// The scaled part at the battle field's origin place moved by (-4 s, -4 s), its tint the level.
void DrawTintedAtOrigin(int32_t part, const PixelView& view) {
  // The part is left out when its index names no record or its skip bit is set, so callers may
  // pass -1.
  if (!IsPart(part) || PartHas(part, kPartSkipped)) return;
  const int32_t s = PartField(part, F::kW24);
  // The shift grows with s because the point is the picture's top-left corner: s = 16 moves it by
  // (-64, -64).
  DrawPartScaled(part, Moved(OriginPlace(part), -4 * int64_t{s}, -4 * int64_t{s}), s, s,
                 PartField(part, F::kTint), view);
}

}  // namespace

// Draws up to seven parts, each as two pictures of the same size at the same place. Field w34
// picks the size: kind 1 gives s = 48 and a corner (32 - 192, 32 - 384) = (-160, -352) from the
// camera-relative point.
void DrawMagic002(MagicEffectTask& task) {
  static constexpr int32_t kSizes[] = {16, 48, 16, 19, 22};
  WithBackBuffer([&](const PixelView& view) {
    for (size_t k = 1; k <= 7; ++k) {
      const int32_t part = task.work[k];
      if (!IsPart(part)) continue;
      const std::optional<int32_t> s = SizeOf(kSizes, PartField(part, F::kW34));
      if (!s) continue;
      const int32_t level = HalvedFade(part);
      const ScreenPoint at =
          Moved(CameraRelative(part), 32 - 4 * int64_t{*s}, 32 - 8 * int64_t{*s});
      if (!PartHas(part, kPartSkipped)) DrawPartScaled(part, at, *s, *s, level, view);
      // The two bits are tested apart, so the second picture can show while the part's own is
      // skipped.
      if (!PartHas(part, kPartNoSecond)) {
        // w38 moves the second picture on by one pattern for every two counts: 1 and 2 give the
        // base pattern, 3 and 4 the next. A count of 0 gives the base too, as -1 / 2 rounds to 0.
        const int64_t second =
            int64_t{PartField(part, F::kPatternBase)} + (PartField(part, F::kW38) - 1) / 2;
        DrawPatternScaled(at.x, at.y, *s, *s, PartField(part, F::kChipBank), second, level, view);
      }
    }
  });
}

void DrawMagic010(MagicEffectTask& task) {
  if (task.frame < kChainFrom) return;
  WithBackBuffer([&](const PixelView& view) {
    for (size_t k = 1; k <= 3; ++k) {
      // A chain is at most as long as there are records; one that comes back on itself ends.
      int32_t part = task.work[k];
      for (size_t n = 0; IsPart(part) && n < GameState::kActorSlots; ++n) {
        if (!PartHas(part, kPartSkipped)) DrawPart(part, CameraPlace(part), kOpaque, view);
        // The link is followed for a skipped part as well, so hiding one part does not cut off
        // those behind it.
        part = PartField(part, F::kLink);
      }
    }
  });
}

// Paints from back to front: first the parts whose fine y is at most the main sprite's, then the
// main sprite, then the parts below it. Equal y counts as behind. The two passes use opposite
// tests on the same main_y, so no part is drawn twice or missed.
void DrawMagic014(MagicEffectTask& task) {
  const int32_t main = task.sprite;
  if (!IsPart(main)) return;
  const int32_t main_y = PartField(main, F::kFineY);
  WithBackBuffer([&](const PixelView& view) {
    auto parts = [&](bool behind) {
      for (size_t k = 1; k <= 8; ++k) {
        const int32_t part = task.work[k];
        if (IsPart(part) && (PartField(part, F::kFineY) <= main_y) == behind) {
          DrawPart(part, CameraPlace(part), kOpaque, view);
        }
      }
    };
    parts(true);
    // The test is the reverse of the usual one: the main sprite is painted here just when its skip
    // bit is set.
    if (PartHas(main, kPartSkipped)) {
      const int32_t turn = PartField(main, F::kW38) + 1;
      // The animation count is advanced by drawing itself, so its speed follows the number of
      // calls made while the bit is set.
      SetSpriteField(main, F::kW38, turn);
      int64_t s = int64_t{PartField(main, F::kW34)} + 16;
      int32_t frame = PartField(main, F::kFrame);
      int level = kOpaque;
      int64_t top = 44;
      // Frame 0 cycles through patterns base + 4 to base + 9; any other frame uses base + 0 to
      // base + 3.
      int64_t offset = Mod(turn, 6) + 4;
      if (frame != 0) {
        offset = Mod(turn, 4);
        level = 3;
        top = 48;
        if (frame == 7) {
          // The level falls with the task's frame: 3 up to frame 185, 2 for 186 to 190, 1 for 191
          // to 195 and 0 from 196 on. The clamp holds it at 0 past frame 200. Frame 7 is then
          // drawn with the copies of frame 6.
          level = std::clamp((200 - task.frame) / 5, 0, 3);
          frame = 6;
        }
      }
      const int64_t base = PartField(main, F::kPatternBase);
      const int32_t bank = PartField(main, F::kChipBank);
      // This is (576 - 8 s) / 2 + 32, which centres a picture 8 s wide in the play view. For s =
      // 16 it gives x = 256.
      int64_t x = (72 - s) * 8 / 2 + 32;
      int64_t y = (top - s) * 8;
      const auto scale = [](int64_t v) {
        // The bounds let the 64-bit size be narrowed without loss and keep a negative size from
        // the drawer.
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 4096));
      };
      DrawPatternScaled(x, y, scale(s), scale(s), bank, base + offset, level, view);
      // Frame 6 adds five copies above the first, while frames 0 and 1 add none. Every copy has s
      // larger by 2, which widens the picture by 16, so x goes back 8 to keep it centred. The
      // pattern steps back two of four, so the copies alternate between two patterns.
      for (int32_t copy = 1; copy < frame; ++copy) {
        offset = Mod(offset - 2, 4);
        x -= 8;
        s += 2;
        y -= 48;
        DrawPatternScaled(x, y, scale(s), scale(s), bank, base + offset, level, view);
      }
    }
    parts(false);
  });
}

// Draws up to six parts as two pictures of one size, each with its own skip bit. For kind 1, s =
// 16 puts the part's own picture at (-64, -128) from its origin place and the second, chosen by
// w38, at (-96, -112).
void DrawMagic022(MagicEffectTask& task) {
  static constexpr int32_t kSizes[] = {9, 16, 22};
  WithBackBuffer([&](const PixelView& view) {
    for (size_t k = 1; k <= 6; ++k) {
      const int32_t part = task.work[k];
      if (!IsPart(part)) continue;
      const std::optional<int32_t> size = SizeOf(kSizes, PartField(part, F::kW34));
      if (!size) continue;
      const int64_t s = *size;
      const ScreenPoint origin = OriginPlace(part);
      if (!PartHas(part, kPartSkipped)) {
        DrawPartScaled(part, Moved(origin, -4 * s, -8 * s), *size, *size, kOpaque, view);
      }
      if (!PartHas(part, kPartNoSecond)) {
        const ScreenPoint at = Moved(origin, -6 * s, -7 * s);
        DrawPatternScaled(at.x, at.y, *size, *size, PartField(part, F::kChipBank),
                          int64_t{PartField(part, F::kPatternBase)} + PartField(part, F::kW38),
                          kOpaque, view);
      }
    }
  });
}

void DrawMagic065(MagicEffectTask& task) {
  const int32_t part = task.work[2];
  if (!IsPart(part) || PartHas(part, kPartSkipped)) return;
  // The size grows by 1 for every 8 of w24 and stops at 32: w24 = 0 gives 16, 64 gives 24, and 128
  // or more gives 32.
  const int32_t s = std::min(PartField(part, F::kW24) / 8 + 16, 32);
  WithBackBuffer([&](const PixelView& view) {
    DrawPartScaled(part, Moved(CameraRelative(part), 48 - 4 * int64_t{s}, 48 - 8 * int64_t{s}), s,
                   s, HalvedFade(part), view);
  });
}

void DrawMagic084(MagicEffectTask& task) {
  const int32_t part = task.work[1];
  if (!IsPart(part) || PartHas(part, kPartSkipped)) return;
  // Only the width is scaled, and x moves 4 pixels for each step of sx so that the middle stays
  // put. w50 = 64 gives sx = 16 and x - 16; w50 = 32 gives sx = 8 and x + 16.
  const int32_t sx = PartField(part, F::kW50) / 4;
  WithBackBuffer([&](const PixelView& view) {
    DrawPartScaled(part, Moved(CameraRelative(part), (12 - int64_t{sx}) * 4, -80), sx, 16,
                   PartField(part, F::kW58), view);
  });
}

void DrawMagic086(MagicEffectTask& task) {
  WithBackBuffer([&](const PixelView& view) {
    for (size_t k = 1; k <= 8; ++k) {
      const int32_t part = task.work[k];
      if (!IsPart(part) || PartHas(part, kPartSkipped)) continue;
      // At the unscaled size 16 the corner is a fixed (-16, -80) from the part; w58 is passed on
      // as the level without halving.
      DrawPartScaled(part, Moved(CameraRelative(part), -16, -80), 16, 16, PartField(part, F::kW58),
                     view);
    }
  });
}

void DrawMagic168(MagicEffectTask& task) {
  WithBackBuffer([&](const PixelView& view) {
    // Slots holding -1 need no test here because DrawTintedAtOrigin leaves them out.
    for (size_t k = 1; k <= 6; ++k) DrawTintedAtOrigin(task.work[k], view);
  });
}

void DrawMagic178(MagicEffectTask& task) {
  WithBackBuffer([&](const PixelView& view) { DrawTintedAtOrigin(task.sprite, view); });
}

}  // namespace zr3
