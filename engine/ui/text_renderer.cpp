/*
 * Draws game texts pixel by pixel through a Pen, which holds the target bits, their size and the
 * position. PackText puts the argument words behind the terminator; DrawTextWith walks the bytes
 * and hands them to DrawEscape, DrawControl or DrawChar, which pass the moved pen on. Kana mode,
 * padding and arguments start afresh with each text, while colour and font size carry over.
 * Renderers can share one Font, whose selected size is separate state. InitFonts runs first, since
 * it gives the two global renderers their fonts.
 */
#include "engine/ui/text_renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/display.h"
#include "engine/ui/sjis.h"
#include "engine/work_areas.h"
#include "platform/glyphs.h"

namespace zr3 {

TextRenderer ScreenText;
LargeTextRenderer CaptionText;

namespace {

constexpr int kMaxDigits = 10;
constexpr uint32_t kMaxStringWidth = 80;
constexpr uint8_t kTransparentPixel = 16;
constexpr int kMiniGlyphBytes = 64;

// The rows serve colours 245, 244 and 243 in that order; each holds 16 steps from the top of a
// glyph to its bottom.
constexpr uint8_t kGradients[3][16] = {
    {245, 245, 229, 229, 245, 245, 228, 228, 227, 227, 226, 226, 224, 224, 222, 222},
    {225, 225, 244, 244, 244, 244, 225, 225, 225, 225, 223, 223, 223, 223, 219, 219},
    {243, 243, 221, 221, 221, 221, 243, 243, 243, 243, 214, 214, 214, 214, 210, 210},
};

void Plot(const Pen& pen, int32_t x, int32_t y, uint8_t colour) {
  // Every pixel is clipped here, so callers may place glyphs partly or wholly off the surface, and
  // a pen without bits draws nothing.
  if (x < 0 || y < 0 || x >= pen.width || y >= pen.height || pen.bits == nullptr) return;
  pen.bits[static_cast<ptrdiff_t>(y) * pen.pitch + x] = colour;
}

// Draws one 1-bit row of bits (most significant first) at (x, y).
void PlotRow(const Pen& pen, int32_t x, int32_t y, uint32_t row, int bits, uint8_t colour) {
  if (y < 0 || y >= pen.height || row == 0) return;
  for (int i = 0; i < bits; ++i) {
    if (row & (1u << (bits - 1 - i))) Plot(pen, x + i, y, colour);
  }
}

// The byte that ends a text: its zero byte, or the zero in the trail position of a lead byte.
const uint8_t* FindTerminator(const uint8_t* text) {
  const uint8_t* p = text;
  while (*p != 0) {
    if (IsSjisLeadByte(*p)) {
      if (p[1] == 0) return p + 1;
      p += 2;
    } else {
      ++p;
    }
  }
  return p;
}

// Where a position lies in a buffer of the given pitch, counted in bytes.
int64_t AddressOf(int32_t x, int32_t y, int32_t pitch) {
  return static_cast<int64_t>(y) * pitch + x;
}

std::array<uint8_t, 256 * 16>& HalfWidthFont() {
  static std::array<uint8_t, 256 * 16> font{};
  return font;
}

bool half_width_built = false;

// The bytes a pointer argument may be read as; 0 for a number or a text.
size_t ValueSize(TextArgKind kind) {
  switch (kind) {
    case TextArgKind::Byte:
      return 1;
    case TextArgKind::Word:
      return 2;
    case TextArgKind::Dword:
      return 4;
    default:
      return 0;
  }
}

// The pointer of arg when it may be read as size bytes, else null.
const uint8_t* ValuePointer(const TextArg& arg, size_t size) {
  // A wider value may be read in part, so %B accepts a pointer to a Dword, but %L gets null for a
  // pointer to a Byte.
  return ValueSize(arg.kind) >= size ? reinterpret_cast<const uint8_t*>(arg.word) : nullptr;
}

// Bytes 0x94 and 0x95: the two halves of a right-pointing triangle, 11 rows high around row 8 and
// 11 columns long from column 3, so that it stands clear of a bold digit before it (which reaches
// the last column of its cell) and of one after it.
void DrawTriangleHalves(uint8_t* font) {
  constexpr int kMiddle = 8, kHalfHeight = 5, kBase = 3;
  for (int r = 0; r < 16; ++r) {
    const int from_middle = std::abs(r - kMiddle);
    const int width = from_middle > kHalfHeight ? 0 : 2 * (kHalfHeight - from_middle) + 1;
    // Bit 15 is column 0. In the middle row the width is 11 and the shift 2, giving 0x1FFC: 0x1F
    // for the left glyph and 0xFC for the right.
    const uint32_t row = width == 0 ? 0 : ((1u << width) - 1) << (16 - kBase - width);
    font[0x94 * 16 + r] = static_cast<uint8_t>(row >> 8);
    font[0x95 * 16 + r] = static_cast<uint8_t>(row);
  }
}

}  // namespace

Pen LockedPen(int32_t x, int32_t y) {
  Pen pen;
  pen.bits = LockedBits;
  pen.pitch = LockedPitch;
  if (LockedBits != nullptr) {
    pen.width = static_cast<int32_t>(ScreenWidth);
    pen.height = static_cast<int32_t>(ScreenHeight);
  }
  pen.x = x;
  pen.y = y;
  return pen;
}

PackedText::PackedText(const SjisLiteral& text) : bytes(text.bytes()) {}

bool IsSjisLeadByte(uint8_t byte) {
  // The single bytes 0xA0 to 0xDF lie between the two ranges; DrawChar takes its kana from there.
  return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0;
}

TextArg StringArg(const uint8_t* text) {
  return {reinterpret_cast<uintptr_t>(text), TextArgKind::Text};
}
TextArg StringArg(const char* text) {
  return StringArg(reinterpret_cast<const uint8_t*>(text));
}
TextArg StringArg(const PackedText& text) {
  // The word is the address of the PackedText object itself, so that object, and not only its
  // bytes, must still exist when the text is drawn.
  return {reinterpret_cast<uintptr_t>(&text), TextArgKind::Packed};
}

PackedText PackText(uint8_t* destination, size_t capacity, const uint8_t* text, const TextArg* args,
                    uint32_t count) {
  PackedText packed;
  if (capacity == 0) return packed;
  packed.bytes = destination;
  count = std::min(count, kMaxTextArgs);
  // The words are kept all together or not at all. Two arguments in 20 bytes leave room for 3 text
  // bytes; three would need 25, so they are dropped and the text gets 19.
  if (args == nullptr || capacity < 1 + 8 * static_cast<size_t>(count)) count = 0;
  const size_t text_room = capacity - 1 - 8 * static_cast<size_t>(count);
  size_t n = 0;
  for (const uint8_t* p = text; p != nullptr && *p != 0;) {
    const size_t length = IsSjisLeadByte(*p) ? 2 : 1;
    if (length == 2 && p[1] == 0) break;
    // Cutting before a character that does not fit keeps a lead byte from being stored without its
    // trail byte.
    if (n + length > text_room) break;
    std::memcpy(destination + n, p, length);
    n += length;
    p += length;
  }
  destination[n++] = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Low byte first, one byte at a time, because the words follow the text at any alignment;
    // NextArg puts them together in the same order.
    for (int b = 0; b < 8; ++b) destination[n++] = static_cast<uint8_t>(args[i].word >> (8 * b));
    packed.kinds[i] = args[i].kind;
  }
  packed.arg_count = count;
  return packed;
}

// Writes the lowest digits of the magnitude, without a sign: 1234 in 3 digits becomes "234". With
// padding, 7 in 3 digits becomes two spaces and "7"; unpadded it is just "7". A digit count of
// zero or less gives "0".
void FormatNumber(char* buffer, size_t capacity, int32_t value, int32_t digits, bool unpadded) {
  if (capacity == 0) return;
  char text[kMaxDigits + 1];
  size_t length = 0;
  if (digits <= 0) {
    text[length++] = '0';
  } else {
    digits = std::min(digits, kMaxDigits);
    // Negating as unsigned keeps the most negative value defined: it becomes 2147483648, which
    // fills exactly ten digits.
    uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char reversed[kMaxDigits];
    for (int i = 0; i < digits; ++i) {
      // The first digit is exempt, so that the value 0 still prints one "0".
      if (i > 0 && rest == 0) {
        if (unpadded) break;
        reversed[length++] = ' ';
        continue;
      }
      reversed[length++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    for (size_t i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
  }
  length = std::min(length, capacity - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
}

uint8_t GradientColour(uint32_t colour, int step) {
  if (colour >= 243 && colour <= 245) return kGradients[245 - colour][step & 15];
  return static_cast<uint8_t>(colour);
}

bool BuildHalfWidthFont() {
  // Set before the work, so a face that fails to open is not tried again by each HalfWidthGlyph
  // call.
  half_width_built = true;
  uint8_t* font = HalfWidthFont().data();
  std::memset(font, 0, HalfWidthFont().size());
  const int face = platform::OpenGlyphFace(GothicFaceName.c_str());
  for (int c = 0x20; c <= 0xDF; ++c) {
    platform::GlyphCell cell;
    platform::RenderGlyph(face, 16, static_cast<uint16_t>(c), &cell);
    for (int r = 0; r < 16; ++r) {
      // Bold: every stroke one pixel wider toward the right, within the 8 columns.
      const uint32_t row = cell.bits[r * platform::GlyphCell::kRowBytes];
      font[c * 16 + r] = static_cast<uint8_t>(ThickenRow(row, kEmboldenRight));
    }
  }
  // Must follow the loop, which also fills 0x94 and 0x95; all 16 rows of both are overwritten.
  DrawTriangleHalves(font);
  return face != 0;
}

const uint8_t* HalfWidthGlyph(uint8_t character) {
  if (!half_width_built) BuildHalfWidthFont();
  return &HalfWidthFont()[character * 16];
}

void TextRenderer::SetFont(Font* font) {
  font_ = font;
  size_ = 0;
  if (font_ != nullptr) font_->SelectSize(0);
}

void TextRenderer::SetFontSize(uint32_t size) {
  // Larger sizes are ignored, which keeps size_ a valid index for the glyph metrics.
  if (size > 3) return;
  size_ = size;
  if (font_ != nullptr) font_->SelectSize(size);
}

Pen TextRenderer::DrawText(Pen pen, PackedText text) {
  return DrawTextWith(pen, text, true);
}

Pen TextRenderer::DrawPlainText(Pen pen, const uint8_t* text) {
  return DrawTextWith(pen, PackedText(text), false);
}

Pen TextRenderer::DrawTextWith(Pen pen, PackedText text, bool escapes) {
  if (text.bytes == nullptr) return pen;
  line_start_ = pen;
  kana_mode_ = 0;
  unpadded_ = 1;
  // Argument words start right behind the terminator, so a text that carries them must stay in the
  // layout PackText wrote.
  next_arg_ = FindTerminator(text.bytes) + 1;
  args_left_ = std::min(text.arg_count, kMaxTextArgs);
  next_kind_ = text.kinds.data();
  // DrawEscape and DrawChar leave p on the last byte they used, and the loop's increment steps
  // past it. Moving p further there would skip a character or the terminator.
  for (const uint8_t* p = text.bytes; *p != 0; ++p) {
    if (*p == '%' && escapes) {
      if (!DrawEscape(&pen, &p)) break;
    } else if (*p < 0x20) {
      pen = DrawControl(pen, *p);
    } else {
      pen = DrawChar(pen, &p);
    }
  }
  return pen;
}

bool TextRenderer::NextArg(TextArg* arg) {
  // Leaves arg untouched when the words run out, so the caller's default stands.
  if (args_left_ == 0) return false;
  uint64_t value = 0;
  for (int b = 7; b >= 0; --b) value = value << 8 | next_arg_[b];
  next_arg_ += 8;
  --args_left_;
  *arg = {value, *next_kind_++};
  return true;
}

bool TextRenderer::DrawEscape(Pen* pen, const uint8_t** cursor) {
  const uint8_t* p = *cursor;
  const uint8_t letter = p[1];
  // A percent sign at the end stops the text. The test must precede strchr, which would find a
  // zero letter at the end of its own string.
  if (letter == 0) return false;
  ++p;
  // A missing argument reads as the number 0.
  TextArg arg;
  if (std::strchr("csbwlBWLdD", letter) != nullptr) NextArg(&arg);
  const bool number = arg.kind == TextArgKind::Number;
  const uint64_t word = arg.word;
  switch (letter) {
    case 'c': {
      // The lead byte sits in the low byte: the word 0xA082 draws the character 82 A0. A
      // single-byte character leaves the second byte zero.
      const uint8_t bytes[3] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), 0};
      if (!number || bytes[0] == 0) break;
      if (bytes[0] < 0x20) {
        *pen = DrawControl(*pen, bytes[0]);
      } else {
        const uint8_t* c = bytes;
        *pen = DrawChar(*pen, &c);
      }
      break;
    }
    case 's':
      if (arg.kind == TextArgKind::Text && word != 0) {
        *pen = DrawArgString(*pen, PackedText(reinterpret_cast<const uint8_t*>(word)));
      } else if (arg.kind == TextArgKind::Packed && word != 0) {
        *pen = DrawArgString(*pen, *reinterpret_cast<const PackedText*>(word));
      }
      // A field width holds for one %s only, even when the argument was missing or of another
      // kind.
      string_width_ = 0;
      break;
    case 'b':
    case 'w':
    case 'l':
      if (number) {
        *pen = DrawNumber(*pen, static_cast<int32_t>(word),
                          letter == 'b'   ? 3
                          : letter == 'w' ? 5
                                          : 10);
      }
      break;
    case 'B':
      if (const uint8_t* value = ValuePointer(arg, 1)) *pen = DrawNumber(*pen, *value, 3);
      break;
    case 'W':
      if (const uint8_t* value = ValuePointer(arg, 2)) {
        uint16_t v;
        std::memcpy(&v, value, 2);
        *pen = DrawNumber(*pen, v, 5);
      }
      break;
    case 'L':
      if (const uint8_t* value = ValuePointer(arg, 4)) {
        int32_t v;
        std::memcpy(&v, value, 4);
        *pen = DrawNumber(*pen, v, 10);
      }
      break;
    case '%':
      *pen = DrawHalfGlyph(*pen, '%', colour_);
      break;
    case '.':
      // Padding stays on for the rest of this text; DrawTextWith switches it off again.
      unpadded_ = 0;
      break;
    case '$': {
      uint32_t width = 0;
      while (p[1] >= '0' && p[1] <= '9') {
        // Clamping after each digit keeps a long digit run from overflowing. The width counts
        // half-width cells, so %$12 reserves 96 pixels for the next %s.
        width = std::min(kMaxStringWidth, width * 10 + (p[1] - '0'));
        ++p;
      }
      string_width_ = width;
      break;
    }
    case 'd':
    case 'D': {
      if (p[1] == 0) {
        *cursor = p;
        return false;
      }
      ++p;
      // One character gives the digit count: '5' means 5 and ':' means 10, as it follows '9'.
      // Anything below '0' counts as 0, anything higher as 10.
      const int32_t digits = std::clamp(static_cast<int32_t>(*p) - '0', 0, kMaxDigits);
      if (letter == 'd') {
        if (number) *pen = DrawNumber(*pen, static_cast<int32_t>(word), digits);
      } else if (const uint8_t* value = ValuePointer(arg, 4)) {
        int32_t v;
        std::memcpy(&v, value, 4);
        *pen = DrawNumber(*pen, v, digits);
      }
      break;
    }
    // Unknown letters are swallowed together with their percent sign and draw nothing.
    default:
      break;
  }
  *cursor = p;
  return true;
}

Pen TextRenderer::DrawNumber(Pen pen, int32_t value, int32_t digits) {
  char text[kMaxDigits + 1];
  FormatNumber(text, sizeof text, value, digits, unpadded_ != 0);
  for (const char* c = text; *c != 0; ++c)
    pen = DrawHalfGlyph(pen, static_cast<uint8_t>(*c), colour_);
  return pen;
}

// The nested text is drawn by a renderer of its own, so its escapes take the words packed
// behind its own terminator, and its kana mode, number padding, colour and size stay its own.
Pen TextRenderer::DrawArgString(Pen pen, PackedText text) {
  TextRenderer nested;
  nested.colour_ = colour_;
  nested.font_ = font_;
  // The nested renderer shares this Font, so the selected size is set for it and put back
  // afterwards, as the nested text may have changed it.
  if (font_ != nullptr) font_->SelectSize(0);
  const Pen end = nested.DrawText(pen, text);
  if (font_ != nullptr) font_->SelectSize(size_);
  // With a field width the pen moves from where the argument began, whatever was drawn; a longer
  // text is not cut and runs under what follows.
  return string_width_ != 0 ? pen.Right(static_cast<int32_t>(8 * string_width_)) : end;
}

Pen TextRenderer::DrawControl(Pen pen, uint8_t code) {
  if (code == 0x01 || code == 0x0A) {
    // The line start moves down by whole lines, at least one, until it is no longer before the
    // pen (as an address): a pen that already stands at the start of a later line stays there.
    const int32_t line_height = kGlyphMetrics[size_].line_height;
    const int64_t step = static_cast<int64_t>(line_height) * pen.pitch;
    const int64_t behind =
        AddressOf(pen.x, pen.y, pen.pitch) - AddressOf(line_start_.x, line_start_.y, pen.pitch);
    // Rounds up to whole lines. With a line height of 20, a pen 30 rows below the line start gives
    // 2 lines, while one still on the first line gives 1. A pitch of zero or less also gives 1.
    const int64_t lines = step > 0 && behind > step ? (behind + step - 1) / step : 1;
    const int64_t y = line_start_.y + lines * line_height;
    // The cap leaves headroom for the row offsets that glyph drawing adds to y.
    line_start_.y = static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX / 2));
    return line_start_;
  }
  if (code == 0x0B) SetFontSize(0);
  if (code == 0x0E) SetFontSize(3);
  // Codes 0x10 to 0x1F select palette indices 240 to 255; 0x13 to 0x15 therefore give the gradient
  // colours 243 to 245.
  if (code >= 0x10 && code <= 0x1F) colour_ = code + 224u;
  return pen;
}

Pen TextRenderer::DrawChar(Pen pen, const uint8_t** cursor) {
  const uint8_t* p = *cursor;
  const uint8_t c = *p;
  // The mode bytes are tested before anything else, so they act in every mode and can never be
  // drawn as glyphs from a text.
  switch (c) {
    case 0x40:
      kana_mode_ = 3;
      return pen;
    case 0x7C:
      kana_mode_ = 2;
      return pen;
    case 0xA2:
      kana_mode_ = 1;
      return pen;
    case 0xA3:
      kana_mode_ = 0;
      return pen;
    default:
      break;
  }
  // Comes before the lead-byte test, so in this mode 0x94 and 0x95 reach the triangle halves
  // instead of pairing with the next byte.
  if (kana_mode_ == 2) return DrawHalfGlyph(pen, c, colour_);
  if (IsSjisLeadByte(c)) {
    // The cursor stays on the lead byte, so the caller's loop meets the zero next and ends.
    if (p[1] == 0) return pen;
    *cursor = p + 1;
    return DrawWideGlyph(pen, p, colour_);
  }
  if (c < 0x80) return DrawHalfGlyph(pen, c, colour_);
  if (c >= 0xA1 && c <= 0xDD) {
    const SjisLiteral& table = kana_mode_ == 1 ? KatakanaTable : HiraganaTable;
    // Two table bytes per character: 0xB1 gives offset 32, the 17th entry, which is the first
    // vowel after the 16 marks and small kana.
    const size_t offset = 2 * static_cast<size_t>(c - 0xA1);
    // A table that failed to convert is empty, and its kana are then skipped.
    if (offset + 2 > table.size()) return pen;
    return DrawWideGlyph(pen, table.bytes() + offset, colour_);
  }
  return pen;
}

Pen TextRenderer::DrawHalfGlyph(Pen pen, uint8_t character, uint32_t colour) {
  if (kana_mode_ == 3 || size_ == 3) {
    // At size 3 the 8-row glyph sits two pixels lower than in mode 3, where it starts at the pen.
    const int32_t top = kana_mode_ == 3 ? 0 : 2;
    if (MiniFont != nullptr && character >= 0x20 && character <= 0x5F) {
      const uint8_t* glyph = MiniFont + (character - 0x20) * kMiniGlyphBytes;
      for (int r = 0; r < 8; ++r) {
        // Doubling the row spreads the 16 gradient steps over 8 rows.
        const uint8_t row_colour = GradientColour(colour, 2 * r);
        for (int c = 0; c < 8; ++c) {
          if (glyph[r * 8 + c] != kTransparentPixel)
            Plot(pen, pen.x + c, pen.y + top + r, row_colour);
        }
      }
    }
  } else {
    const uint8_t* glyph = HalfWidthGlyph(character);
    for (int r = 0; r < 16; ++r)
      PlotRow(pen, pen.x, pen.y + r, glyph[r], 8, GradientColour(colour, r));
  }
  return pen.Right(8);
}

Pen TextRenderer::DrawWideGlyph(Pen pen, const uint8_t* pair, uint32_t colour) {
  const int32_t advance = kGlyphMetrics[size_].advance;
  // Without a font the pen still advances, so the layout of the text is kept.
  if (font_ == nullptr) return pen.Right(advance);
  const uint8_t* glyph = font_->GetGlyph(static_cast<uint16_t>(pair[0] << 8 | pair[1]));
  // The glyph is laid out for the size its font has selected.
  const GlyphMetrics& m = kGlyphMetrics[font_->SelectedSize()];
  for (int r = 0; r < m.height; ++r) {
    uint32_t row = 0;
    for (int b = 0; b < m.row_bytes; ++b) row = row << 8 | glyph[r * m.row_bytes + b];
    // The gradient is scaled to the glyph height: row 12 of 24 takes step 8.
    PlotRow(pen, pen.x, pen.y + r, row, 8 * m.row_bytes, GradientColour(colour, 16 * r / m.height));
  }
  return pen.Right(advance);
}

Pen LargeTextRenderer::DrawWideGlyph(Pen pen, const uint8_t* pair, uint32_t /*colour*/) {
  constexpr int kGrid = 64;
  if (font_ == nullptr) return pen.Right(24);
  font_->SelectSize(1);
  const uint8_t* glyph = font_->GetGlyphPlain(static_cast<uint16_t>(pair[0] << 8 | pair[1]));
  static std::array<uint8_t, kGrid * kGrid> ink;
  static std::array<uint8_t, kGrid * kGrid> sums;
  ink.fill(0);
  sums.fill(0);
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 24; ++c) {
      // The 24 x 24 glyph is placed at (16, 16) in the grid, so the neighbour reads above and to
      // the left stay inside the array.
      ink[(16 + r) * kGrid + 16 + c] = (glyph[r * 3 + c / 8] >> (7 - c % 8)) & 1;
    }
  }
  const auto at = [&](int row, int column) { return row < kGrid ? ink[row * kGrid + column] : 0; };
  for (int row = 16; row < kGrid; ++row) {
    for (int column = 16; column < kGrid; ++column) {
      // An inked pixel counts 3 and each inked neighbour 1, so sums run from 0 to 7.
      sums[row * kGrid + column] = static_cast<uint8_t>(
          3 * at(row, column) + at(row - 1, column) + at(row + 1, column) + at(row, column - 1) +
          (column + 1 < kGrid ? at(row, column + 1) : 0));
    }
  }
  for (int r = 0; r < 8; ++r) {
    // Grid row 16 is the glyph's top row, so band 8 shows its first eight rows, and bands above 31
    // show nothing.
    const uint32_t row = 8 + band_ + static_cast<uint32_t>(r);
    if (row >= static_cast<uint32_t>(kGrid)) break;
    const int32_t y = pen.y + static_cast<int32_t>(band_) + r;
    for (int column = 16; column < kGrid; ++column) {
      const int sum = sums[row * kGrid + column];
      // Pixels outside the glyph square touch at most one inked pixel and are dropped here; blank
      // inner corners with two or more are filled.
      if (sum <= 1) continue;
      // The shade falls by one per row of the band: sum 7 gives 255 in rows 0 and 1, then 127 in
      // row 2, and sum 2 reaches 117 in row 7.
      const int shade = sum - r;
      Plot(pen, pen.x + column - 16, y, shade <= 5 ? static_cast<uint8_t>(122 + shade) : 255);
    }
  }
  return pen.Right(24);
}

const uint8_t* LargeTextRenderer::DrawTextBand(Pen pen, const uint8_t* text, uint32_t band) {
  // Sets the advance and line height that match the 24-pixel glyphs.
  SetFontSize(1);
  band_ = band;
  DrawText(pen, text);
  // The result points behind the terminator, so a caller can walk texts stored one after another.
  // The text must not be null here, although DrawText accepts that.
  return FindTerminator(text) + 1;
}

bool InitFonts() {
  bool ok = ConvertSjisLiterals();
  // Each step is called before ok is tested, so a failure is reported at the end but does not keep
  // the other fonts from being set up.
  ok = GothicFont.Init(GothicFaceName.c_str()) && ok;
  GothicFont.SetStaticGlyphs(KanaPreloadText.bytes());
  ok = MinchoFont.Init(MinchoFaceName.c_str()) && ok;
  ScreenText.SetFont(&GothicFont);
  CaptionText.SetFont(&MinchoFont);
  return BuildHalfWidthFont() && ok;
}

}  // namespace zr3
