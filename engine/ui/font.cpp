/*
 * CP932 codes are turned into 1-bit glyphs by the platform's glyph service, thickened, and kept at
 * the 16-pixel size. Init comes first; until then requests give a blank glyph. At size 0, GetGlyph
 * looks through the static glyphs and then the cache, a linked list in order of last use whose
 * head is node 0. Both share one block of 512 slots, the cache below capacity_ and the static
 * glyphs from there up. Other sizes are drawn anew into scratch_ on each request.
 */
#include "engine/ui/font.h"

#include <cstring>

#include "engine/log.h"
#include "engine/ui/sjis.h"
#include "platform/glyphs.h"

namespace zr3 {

Font GothicFont;
Font MinchoFont;

namespace {

constexpr uint32_t kBuffBytes = Font::kSlots * Font::kGlyphBytes;  // 16,384
constexpr uint32_t kCacheBytes = Font::kSlots * 8;                 // 4,096
constexpr uint32_t kStaticBytes = 2048;

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Bytes 0xA0 to 0xDF count as single, among them the half-width katakana.
bool IsLeadByte(uint8_t b) {
  return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}

// A glyph whose font could not be set up: nothing is drawn from it.
const uint8_t kBlankGlyph[128] = {};

// The palette and bitmap descriptions that the drawing objects are made from live in two
// short-lived blocks; the debug log shows them as the memory trace of a start-up.
void TraceDrawingSetUpBlocks() {
  constexpr uint32_t kPaletteBytes = 12;
  constexpr uint32_t kBitmapBytes = 44;
  MemBlock palette;
  DebugPrint("Pal          : ");
  palette.Alloc(kPaletteBytes);
  palette.Free();
  MemBlock bitmap;
  DebugPrint("Bmp          : ");
  bitmap.Alloc(kBitmapBytes);
  bitmap.Free();
}

}  // namespace

uint32_t ThickenRow(uint32_t row, uint8_t side) {
  // Leftward, 0101 becomes 1101: the left stroke grows outward, but the gap between the strokes
  // stays open because it has ink on its left.
  if (side == kEmboldenLeft) return row | ((row << 1) & ~(row >> 1));
  return row | ((row >> 1) & ~(row << 1));
}

bool Font::Init(const char* face_name) {
  Free();
  // Set before the allocations, since Free does nothing on an uninitialised font and must release
  // the blocks if one of them fails.
  initialised_ = 1;
  DebugPrint("FontBuff     : ");
  glyph_base_ = buff_block_.Alloc(kBuffBytes);
  // Slot 0 is never handed out, because node 0 heads the list and a next value of 0 marks its end.
  next_free_ = 1;
  capacity_ = kSlots;
  DebugPrint("FontCache    : ");
  uint8_t* nodes = cache_block_.Alloc(kCacheBytes);
  DebugPrint("FontStatic   : ");
  uint8_t* codes = static_block_.Alloc(kStaticBytes);
  if (glyph_base_ == nullptr || nodes == nullptr || codes == nullptr) {
    Free();
    return false;
  }
  SetNode(0, 0, 0);
  static_count_ = 0;
  static_area_ = Slot(capacity_);
  face_ = platform::OpenGlyphFace(face_name);
  TraceDrawingSetUpBlocks();
  size_ = 0;

  // A face whose "の" reaches the leftmost column would lose ink to the left: embolden right.
  uint8_t probe[kGlyphBytes];
  const uint8_t* pair = FontProbeChar.bytes();
  // The probe is drawn without thickening, as side_ is not yet decided.
  RenderRows(probe, static_cast<uint16_t>(pair[0] << 8 | pair[1]), 0, false);
  uint32_t columns = 0;
  // All 16 rows are merged into one, so bit 15 tells whether any row has ink in the leftmost
  // column.
  for (uint32_t r = 0; r < 16; ++r) columns |= probe[2 * r] << 8 | probe[2 * r + 1];
  side_ = (columns & 0x8000) ? kEmboldenRight : kEmboldenLeft;
  DebugPrint(side_ == kEmboldenRight ? "FontRight\n" : "FontLeft\n");
  return face_ != 0;
}

void Font::Free() {
  if (!initialised_) return;
  DebugPrint("FontBuff     : ");
  buff_block_.Free();
  DebugPrint("FontCache    : ");
  cache_block_.Free();
  DebugPrint("FontStatic   : ");
  static_block_.Free();
  glyph_base_ = nullptr;
  static_area_ = nullptr;
  static_count_ = 0;
  initialised_ = 0;
}

void Font::SelectSize(uint32_t size) {
  if (size < 4) size_ = size;
}

uint32_t Font::NodeNext(uint32_t node) const {
  return Load32(cache_block_.Pointer() + 8 * node);
}

uint32_t Font::NodeCode(uint32_t node) const {
  return Load32(cache_block_.Pointer() + 8 * node + 4);
}

void Font::SetNode(uint32_t node, uint32_t next, uint32_t code) {
  Store32(cache_block_.Pointer() + 8 * node, next);
  Store32(cache_block_.Pointer() + 8 * node + 4, code);
}

uint32_t Font::StaticCode(uint32_t i) const {
  return Load32(static_block_.Pointer() + 4 * i);
}

void Font::RenderRows(uint8_t* destination, uint16_t code, uint32_t size, bool thicken) {
  const GlyphMetrics& m = kGlyphMetrics[size];
  platform::GlyphCell cell;
  platform::RenderGlyph(face_, m.height, code, &cell);
  for (int r = 0; r < m.height; ++r) {
    const uint8_t* src = &cell.bits[r * platform::GlyphCell::kRowBytes];
    uint32_t row = static_cast<uint32_t>(src[0]) << 24 | src[1] << 16 | src[2] << 8 | src[3];
    // Moving the row down drops anything right of its 16 columns, so thickening cannot draw ink in
    // from there. Ink pushed past bit 15 falls out when the row is shifted back.
    if (size == 0) row >>= 16;  // the 16-pixel glyph is read as a 16-bit row
    if (thicken) row = ThickenRow(row, side_);
    if (size == 0) row <<= 16;
    for (int b = 0; b < m.row_bytes; ++b) {
      destination[r * m.row_bytes + b] = static_cast<uint8_t>(row >> (24 - 8 * b));
    }
  }
}

void Font::RenderGlyph16(uint8_t* destination, uint16_t code) {
  RenderRows(destination, code, 0, true);
}

void Font::RenderGlyphLarge(uint8_t* destination, uint16_t code) {
  RenderRows(destination, code, size_, true);
}

void Font::RenderGlyphPlain(uint8_t* destination, uint16_t code) {
  RenderRows(destination, code, size_, false);
}

const uint8_t* Font::GetGlyph(uint16_t code) {
  if (!initialised_) return kBlankGlyph;
  if (size_ != 0) {
    // The scratch buffer's 128 bytes fit the largest glyph, 32 rows of 4 bytes.
    RenderGlyphLarge(scratch_, code);
    return scratch_;
  }
  for (uint32_t i = 0; i < static_count_; ++i) {
    if (StaticCode(i) == code) return static_area_ + kGlyphBytes * i;
  }
  return CacheGlyph(code);
}

const uint8_t* Font::GetGlyphPlain(uint16_t code) {
  if (!initialised_) return kBlankGlyph;
  if (size_ == 0) return GetGlyph(code);
  RenderGlyphPlain(scratch_, code);
  return scratch_;
}

const uint8_t* Font::CacheGlyph(uint16_t code) {
  if (!initialised_) return kBlankGlyph;
  uint32_t previous = 0;
  for (uint32_t node = NodeNext(0); node != 0; previous = node, node = NodeNext(node)) {
    if (NodeCode(node) != code) continue;
    // A hit moves to the front: 5, 3, 7 becomes 7, 5, 3 when 7 is asked for. Unlinking must come
    // first; if the node is already in front, NodeNext(0) then gives its successor and not the
    // node itself, which would close the list into a loop.
    SetNode(previous, NodeNext(node), NodeCode(previous));
    SetNode(node, NodeNext(0), code);
    SetNode(0, node, 0);
    return Slot(node);
  }
  uint32_t slot;
  // Unused slots go first, from 1 to capacity_ - 1, so a cache of 512 holds 511 glyphs before one
  // is replaced.
  if (next_free_ < capacity_) {
    slot = next_free_++;
  } else {
    // Full: the least recently used slot, the tail of the list, is drawn over.
    uint32_t before_tail = 0;
    slot = NodeNext(0);
    while (NodeNext(slot) != 0) {
      before_tail = slot;
      slot = NodeNext(slot);
    }
    // The tail is cut off here and linked in again at the front below, under its new code.
    SetNode(before_tail, 0, NodeCode(before_tail));
  }
  SetNode(slot, NodeNext(0), code);
  SetNode(0, slot, 0);
  RenderGlyph16(Slot(slot), code);
  return Slot(slot);
}

void Font::SetStaticGlyphs(const uint8_t* text) {
  if (!initialised_) return;
  static_count_ = 0;
  // Single-byte characters are passed over. A repeated character is stored again and takes another
  // of the 480 places; GetGlyph finds the first.
  for (const uint8_t* p = text; *p != 0 && static_count_ < kMaxStatic; ++p) {
    if (!IsLeadByte(*p)) continue;
    if (p[1] == 0) break;  // a lead byte without its trail ends the text
    Store32(static_block_.Pointer() + 4 * static_count_++, static_cast<uint32_t>(p[0] << 8 | p[1]));
    ++p;
  }
  // The cache must be emptied because the static glyphs may be drawn over slots it was using. With
  // 80 characters the capacity is 432: they fill slots 432 to 511 and the cache restarts at 1 to
  // 431. The limit of 480 leaves the cache at least 31 usable slots, so there is always a tail to
  // replace.
  next_free_ = 1;
  capacity_ = kSlots - static_count_;
  SetNode(0, 0, 0);
  static_area_ = Slot(capacity_);
  for (uint32_t i = 0; i < static_count_; ++i) {
    RenderGlyph16(static_area_ + kGlyphBytes * i, static_cast<uint16_t>(StaticCode(i)));
  }
}

}  // namespace zr3
