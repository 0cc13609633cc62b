/*
 * Paints pictures as 8-bit values, one byte per pixel row by row, and cuts them into 16 x 16
 * chips. Shapes, letters and pasted canvases all reach the pixels through Set, which does the
 * clipping; Outline alone writes them directly. Letters come from the bit table here, while
 * Japanese text is turned into CP932 codes, rendered glyph by glyph into a mask canvas and then
 * coloured onto the target. Outline works by pixel value, so a shape is filled first, then
 * outlined, and details in other values follow.
 */
#include "tools/sample_data/canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/glyphs.h"
#include "platform/text_encoding.h"

namespace zr3::sample {

namespace {

// Rows of the letters 0x20..0x5F, bit 4 leftmost.
constexpr uint8_t kLetters[64][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},
};

constexpr char kGothicFace[] = "ＭＳ ゴシック";

// The Gothic face's id, 0 when it is not installed (asked once).
int GothicFace() {
  // The initialiser runs on the first call only, and a failure is remembered as well: a 0 stays 0
  // until the program ends.
  static const int face = [] {
    const std::optional<std::string> name = platform::Utf8ToCp932(kGothicFace);
    return name ? platform::OpenGlyphFace(*name) : 0;
  }();
  return face;
}

// The CP932 codes of a UTF-8 text: single bytes, or lead byte * 256 + trail byte.
std::vector<uint16_t> Cp932Codes(std::string_view utf8) {
  std::vector<uint16_t> codes;
  // A text that fails to convert is replaced as a whole by a single question mark, so measuring
  // and drawing still agree on it.
  const std::string bytes = platform::Utf8ToCp932(utf8).value_or("?");
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    // Bytes 0xA1 to 0xDF are single-byte katakana and must not swallow the next byte. The bytes
    // 0x83 0x58 give the one code 0x8358. A lead byte at the very end has no partner and stays a
    // single code, which keeps the read inside the string.
    const bool two = ((lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0) && i + 1 < bytes.size();
    codes.push_back(two ? static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(bytes[++i]))
                        : lead);
  }
  return codes;
}

// Two-byte codes take a square cell, single bytes half of one, rounded down: height 15 gives 7.
// Measuring and drawing both use this, so they cannot drift apart.
int Advance(uint16_t code, int height) {
  return code >= 0x100 ? height : height / 2;
}

}  // namespace

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// The shape methods do no bounds checks of their own and rely on this one, so a figure may hang
// over any edge.
void Canvas::Set(int x, int y, uint8_t value) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = value;
}

// Outside reads give 0 whatever the canvas was filled with: one filled with 16 still reads 0 past
// its edge.
uint8_t Canvas::Get(int x, int y) const {
  return x >= 0 && y >= 0 && x < width_ && y < height_ ? pixels_[y * width_ + x] : 0;
}

void Canvas::FillRect(int x, int y, int width, int height, uint8_t value) {
  for (int j = y; j < y + height; ++j) {
    for (int i = x; i < x + width; ++i) Set(i, j, value);
  }
}

void Canvas::FrameRect(int x, int y, int width, int height, uint8_t value) {
  FillRect(x, y, width, 1, value);
  FillRect(x, y + height - 1, width, 1, value);
  FillRect(x, y, 1, height, value);
  FillRect(x + width - 1, y, 1, height, value);
}

// The centre pixel counts, so the disc is 2 * radius + 1 across: radius 0 is one pixel, radius 2
// is 13 pixels, without (2, 1) because 5 > 4.
void Canvas::Disc(int cx, int cy, int radius, uint8_t value) {
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, value);
    }
  }
}

void Canvas::FillPolygon(const std::vector<Point>& points, uint8_t value) {
  for (int y = 0; y < height_; ++y) {
    const double py = y + 0.5;
    for (int x = 0; x < width_; ++x) {
      const double px = x + 0.5;
      bool inside = false;
      // j trails i by one and starts at the last point, which closes the polygon without repeating
      // its first point.
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        // Counts the edges crossed to the right of the pixel's centre. The first test is false for
        // a horizontal edge, so the division never sees a zero height, and a corner shared by two
        // edges is not counted twice. In a square from (0, 0) to (4, 4), the centre (1.5, 1.5)
        // crosses only the edge at x = 4: one toggle, inside.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
          inside = !inside;
        }
      }
      if (inside) Set(x, y, value);
    }
  }
}

void Canvas::Outline(uint8_t inside, uint8_t around, uint8_t value) {
  // The tests read this copy, so pixels written during the pass cannot count as `inside` and make
  // the outline creep further.
  const std::vector<uint8_t> before = pixels_;
  auto was = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && before[y * width_ + x] == inside;
  };
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (before[y * width_ + x] != around) continue;
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) touches = touches || was(x + dx, y + dy);
      }
      if (touches) pixels_[y * width_ + x] = value;
    }
  }
}

// The key is an int so that -1 can mean none while all values 0 to 255 remain usable as keys.
void Canvas::Paste(const Canvas& src, int x, int y, int key) {
  for (int j = 0; j < src.height_; ++j) {
    for (int i = 0; i < src.width_; ++i) {
      const uint8_t v = src.pixels_[j * src.width_ + i];
      if (key < 0 || v != key) Set(x + i, y + j, v);
    }
  }
}

const uint8_t* LetterRows(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Bytes above 0x7F end up as a space whether char is signed or not, which keeps the index below
  // within 0 to 63.
  if (c < 0x20 || c > 0x5F) c = ' ';
  return kLetters[c - 0x20];
}

int LettersWidth(std::string_view ascii, int scale) {
  // Five columns plus one of spacing, also after the last letter: two letters at scale 2 are 24
  // wide.
  return static_cast<int>(ascii.size()) * 6 * scale;
}

int DrawLetters(Canvas& canvas, int x, int y, std::string_view ascii, uint8_t ink, int scale) {
  for (size_t n = 0; n < ascii.size(); ++n) {
    const uint8_t* rows = LetterRows(ascii[n]);
    const int left = x + static_cast<int>(n) * 6 * scale;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        if (rows[r] & (0x10 >> c))
          canvas.FillRect(left + c * scale, y + r * scale, scale, scale, ink);
      }
    }
  }
  return LettersWidth(ascii, scale);
}

// Needs no installed face and leaves out the outline, which adds a pixel on each side.
int JapaneseWidth(std::string_view utf8, int height, int scale) {
  int width = 0;
  for (uint16_t code : Cp932Codes(utf8)) width += Advance(code, height) * scale;
  return width;
}

int DrawJapanese(Canvas& canvas, int x, int y, std::string_view utf8, int height, int scale,
                 uint8_t (*ink)(int row, int rows), uint8_t outline) {
  const int face = GothicFace();
  if (face == 0) return 0;
  // The glyphs first as a mask (1 ink, 2 outline), then coloured onto the canvas.
  const int width = JapaneseWidth(utf8, height, scale);
  const int rows = height * scale;
  // One spare pixel on every side leaves room for the outline; the pen therefore starts at 1.
  Canvas mask(width + 2, rows + 2, 0);
  int pen = 1;
  for (uint16_t code : Cp932Codes(utf8)) {
    platform::GlyphCell cell;
    platform::RenderGlyph(face, height, code, &cell);
    for (int gy = 0; gy < height; ++gy) {
      for (int gx = 0; gx < Advance(code, height); ++gx) {
        if (cell.Pixel(gx, gy)) mask.FillRect(pen + gx * scale, 1 + gy * scale, scale, scale, 1);
      }
    }
    pen += Advance(code, height) * scale;
  }
  // Outlining after the scaling keeps the line one pixel thick at any scale.
  mask.Outline(1, 0, 2);
  for (int j = 0; j < mask.Height(); ++j) {
    for (int i = 0; i < mask.Width(); ++i) {
      const uint8_t m = mask.Get(i, j);
      // Taking off the margin puts the text's own corner at (x, y), with the outline one pixel
      // outside. Ink fills only mask rows 1 to `rows`, so the callback gets 0 to rows - 1, counted
      // in scaled pixels.
      if (m == 1) canvas.Set(x - 1 + i, y - 1 + j, ink(j - 1, rows));
      if (m == 2) canvas.Set(x - 1 + i, y - 1 + j, outline);
    }
  }
  return width;
}

uint32_t Hash2(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative coordinates work too and results repeat on every
  // platform. Multiplying carries bits only upwards; the shifts below bring the high ones back
  // down into the 16 that are returned.
  uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h & 0xFFFF;
}

tools::ChipPixels ChipOf(const Canvas& c, int x0, int y0) {
  tools::ChipPixels chip{};
  for (int y = 0; y < 16; ++y) {
    // Parts of the chip beyond the canvas become 0 through Get.
    for (int x = 0; x < 16; ++x) chip[y * 16 + x] = c.Get(x0 + x, y0 + y);
  }
  return chip;
}

}  // namespace zr3::sample
