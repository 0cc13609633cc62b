// The deterministic stand-in rasteriser for tests (see UseFakeGlyphs).
#include "platform/glyphs.h"
#include "platform/text_encoding.h"

namespace platform::detail {

namespace {

uint32_t Mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

}  // namespace

void RenderFakeGlyph(int height, uint16_t code, GlyphCell* cell) {
  // Blanks stay blank, as in every font: text indented with them starts where a player sees it.
  if (!Cp932CodePoint(code) || code == 0x20 || code == 0x8140) return;
  const int width = code < 0x100 ? height / 2 : height;
  for (int y = 0; y < height; ++y) {
    const uint32_t pattern = Mix(code * 0x10001u ^ static_cast<uint32_t>(height << 24 | y << 16));
    for (int x = 1; x < width - 1; ++x) {
      if (x == 1 || (pattern >> (x - 2)) & 1) {
        cell->bits[y * GlyphCell::kRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
}

}  // namespace platform::detail
