// The glyph service: 1-bit glyphs of CP932 characters drawn from a TrueType face.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A 32 x 32 cell, 1 bit a pixel: 32 rows from the top, 4 bytes a row, most significant bit
// leftmost.
struct GlyphCell {
  static constexpr int kSize = 32;
  static constexpr int kRowBytes = 4;
  std::array<uint8_t, kSize * kRowBytes> bits{};

  bool Pixel(int x, int y) const { return bits[y * kRowBytes + x / 8] & (0x80 >> (x % 8)); }
};

// Opens a face by its game name in CP932 bytes ("ＭＳ ゴシック" or "ＭＳ 明朝"), which a fixed
// table maps to IPA Gothic and IPA Mincho. Returns a face id, or 0 with a line on stderr when
// the name is unknown or its font file is missing. Opening a face again gives the same id.
int OpenGlyphFace(std::string_view cp932_name);

// Clears the cell and draws one character with its top-left at (0, 0), monochrome, with the
// baseline placed so that a full-width glyph fills the height x height square. code is a single
// byte (< 0x100: the JIS X 0201 set, ASCII with the yen sign at 0x5C, and half-width katakana,
// drawn half as wide) or lead byte * 256 + trail byte. A code that is not a valid CP932
// character, or has no glyph in the face, leaves the cell empty. height is 1..32; false (cell
// empty) for an unknown face or another height.
bool RenderGlyph(int face, int height, uint16_t code, GlyphCell* cell);

// Tests: a deterministic rasteriser that needs no font file. A valid character of width W
// (height for two-byte codes, height / 2 for single bytes) inks column 1 of every row of the
// glyph and, in columns 2 .. W - 2, a pattern that depends only on the code, the height and the
// row; column 0, column W - 1 and everything outside the glyph stay clear, and so do the blanks
// (0x20 and the full-width 0x8140) whole.
void UseFakeGlyphs(bool fake);
// Number of RenderGlyph calls so far (tests count rasteriser work with it).
uint64_t GlyphRenderCount();
// Tests: makes a face (by its UTF-8 game name) use another font file from now on.
void OverrideFaceFile(std::string_view utf8_name, std::string path);

namespace detail {
void RenderFakeGlyph(int height, uint16_t code, GlyphCell* cell);
}

}  // namespace platform
