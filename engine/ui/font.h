// Fonts: two-byte CP932 characters as 1-bit glyphs, with a most-recently-used cache of 16-pixel
// glyphs and a resident set of preloaded kana.
#pragma once

#include <cstdint>

#include "engine/memblock.h"

namespace zr3 {

// Per size 0..3: glyph height and rows, bytes per glyph row, pen advance and line height.
struct GlyphMetrics {
  int height;
  int row_bytes;
  int advance;
  int line_height;
};
constexpr GlyphMetrics kGlyphMetrics[4] = {
    {16, 2, 16, 20}, {24, 3, 24, 28}, {32, 4, 32, 36}, {12, 2, 12, 16}};

constexpr uint8_t kEmboldenLeft = 0;
constexpr uint8_t kEmboldenRight = 1;

// One glyph row (most significant bit leftmost) emboldened toward side: a pixel takes ink when
// its neighbour away from that side has ink and its neighbour on that side has none, so runs
// grow by one pixel while one-pixel gaps between strokes stay open.
uint32_t ThickenRow(uint32_t row, uint8_t side);

// Glyph layout: rows from the top, kGlyphMetrics[size].row_bytes bytes a row, most significant
// bit leftmost. Cached and static glyphs are size-0 glyphs of 32 bytes.
class Font {
 public:
  static constexpr uint32_t kSlots = 512;
  static constexpr uint32_t kMaxStatic = 480;
  static constexpr uint32_t kGlyphBytes = 32;

  Font() = default;
  ~Font() { Free(); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // face_name is the game's CP932 face name. False when a buffer cannot be allocated (the font
  // stays uninitialised) or the face has no font (glyphs are then blank).
  bool Init(const char* face_name);
  void Free();

  void SelectSize(uint32_t size);  // 0..3; other values are ignored
  uint32_t SelectedSize() const { return size_; }

  // code = lead byte * 256 + trail byte. Sizes 1-3 return the scratch glyph, valid until the
  // next request.
  const uint8_t* GetGlyph(uint16_t code);
  // As GetGlyph, but sizes 1-3 are not emboldened.
  const uint8_t* GetGlyphPlain(uint16_t code);
  // Keeps the two-byte characters of text (at most 480) resident and empties the cache.
  void SetStaticGlyphs(const uint8_t* text);
  const uint8_t* CacheGlyph(uint16_t code);

  void RenderGlyph16(uint8_t* destination, uint16_t code);
  void RenderGlyphLarge(uint8_t* destination, uint16_t code);
  void RenderGlyphPlain(uint8_t* destination, uint16_t code);

  bool Initialised() const { return initialised_ != 0; }
  uint8_t EmboldeningSide() const { return side_; }
  // Slots below the capacity belong to the cache; slot 0 is never used.
  uint32_t CacheCapacity() const { return capacity_; }
  uint32_t StaticCount() const { return static_count_; }

 private:
  void RenderRows(uint8_t* destination, uint16_t code, uint32_t size, bool thicken);
  uint32_t NodeNext(uint32_t node) const;
  uint32_t NodeCode(uint32_t node) const;
  void SetNode(uint32_t node, uint32_t next, uint32_t code);
  uint32_t StaticCode(uint32_t i) const;
  uint8_t* Slot(uint32_t slot) const { return glyph_base_ + kGlyphBytes * slot; }

  uint8_t initialised_ = 0;
  MemBlock buff_block_;
  uint8_t* glyph_base_ = nullptr;
  uint32_t next_free_ = 1;
  uint32_t capacity_ = kSlots;
  MemBlock cache_block_;  // 512 nodes: next slot, character code; node 0 heads the list
  uint8_t* static_area_ = nullptr;
  uint32_t static_count_ = 0;
  MemBlock static_block_;  // the preloaded codes, u32 each
  uint32_t size_ = 0;
  int face_ = 0;  // glyph service face id
  uint8_t side_ = kEmboldenLeft;
  uint8_t scratch_[128] = {};
};

extern Font GothicFont;  // every window, ScreenText and the message window
extern Font MinchoFont;  // CaptionText

}  // namespace zr3
