/*
 * Splits a number into four-bit groups from the top down and copies the matching MiniFont glyph
 * for each into surface 1. DrawHex8 holds one lock around the whole number, and CopyGlyph writes
 * through it without checking.
 */
#include "engine/draw_hex.h"

#include <algorithm>
#include <cstring>

#include "engine/display.h"
#include "engine/work_areas.h"

namespace zr3 {

namespace {

constexpr int kCell = 8;
constexpr int kGlyphBytes = 64;
constexpr int kFirstDigitGlyph = 16;   // '0' - 0x20
constexpr int kFirstLetterGlyph = 23;  // 'A' - 0x20 - 10

void CopyGlyph(int cx, int cy, const uint8_t* glyph) {
  if (cx < 0 || cy < 0 || cx >= static_cast<int>(ScreenWidth) / kCell ||
      cy >= static_cast<int>(ScreenHeight) / kCell) {
    return;
  }
  for (int row = 0; row < kCell; ++row) {
    std::memcpy(LockedBits + (cy * kCell + row) * LockedPitch + cx * kCell, glyph + row * kCell,
                kCell);
  }
}

}  // namespace

void DrawHex8(int cx, int cy, uint32_t value, int digits) {
  // The clamp keeps the largest shift at 28. For 0x1A3 with 3 digits, shifts 8, 4 and 0 give 1, 10
  // and 3, hence glyphs 17, 33 and 19.
  digits = std::clamp(digits, 0, 8);
  LockSurface(1);
  if (LockedBits != nullptr && MiniFont != nullptr) {
    for (int i = digits - 1; i >= 0; --i, ++cx) {
      const int d = (value >> (4 * i)) & 15;
      const int glyph = d < 10 ? kFirstDigitGlyph + d : kFirstLetterGlyph + d;
      CopyGlyph(cx, cy, MiniFont + glyph * kGlyphBytes);
    }
  }
  UnlockSurface();
}

}  // namespace zr3
