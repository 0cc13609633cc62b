/*
 * Serialises an 8-bit picture byte by byte, so the result depends on neither the host's byte order
 * nor struct padding. BuildZImage takes a finished bitmap file, compresses it and puts the tag and
 * both sizes in front.
 */
#include "tools/bitmap_writer.h"

#include <algorithm>

#include "tools/stream_encoder.h"

namespace zr3::tools {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BuildBitmap8(int width, int height, std::span<const uint8_t> pixels,
                                  std::span<const platform::PaletteEntry> colours,
                                  const BitmapOptions& options) {
  const uint32_t table = options.colours_used == 0 ? 256 : options.colours_used;
  // Rounds up to a multiple of four: width 5 gives (5 + 3) & ~3 = 8, so three zero bytes end each
  // row.
  const uint32_t row = (static_cast<uint32_t>(width) + 3) & ~3u;
  // With a 40-byte info header and a full table this is 14 + 40 + 1024 = 1078.
  const uint32_t pixels_at = 14 + options.info_bytes + table * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, pixels_at + row * static_cast<uint32_t>(height));
  Put32(out, 0);
  Put32(out, pixels_at);
  Put32(out, options.info_bytes);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(options.top_down ? -height : height));
  Put16(out, 1);
  Put16(out, options.bits);
  Put32(out, options.compression);
  Put32(out, row * static_cast<uint32_t>(height));
  Put32(out, 2835);  // 72 dots an inch
  Put32(out, 2835);
  Put32(out, options.colours_used);
  Put32(out, 0);
  // The fields above take 14 + 40 bytes; a longer header gets zeros for the rest, and an
  // info_bytes below 40 would cut fields off.
  out.resize(14 + options.info_bytes, 0);
  for (uint32_t i = 0; i < table; ++i) {
    const platform::PaletteEntry c = i < colours.size() ? colours[i] : platform::PaletteEntry{};
    out.insert(out.end(), {c.blue, c.green, c.red, 0});
  }
  for (int r = 0; r < height; ++r) {
    const int y = options.top_down ? r : height - 1 - r;
    const size_t at = static_cast<size_t>(y) * width;
    // The source has its top row first, so a bottom-up file starts at row height - 1. Pixels past
    // the end of the span become index 0.
    for (int x = 0; x < width; ++x) out.push_back(at + x < pixels.size() ? pixels[at + x] : 0);
    for (uint32_t pad = width; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> BuildZImage(std::span<const uint8_t> bitmap_file) {
  const std::vector<uint8_t> packed = Compress(bitmap_file, BlockKind::Alternating);
  std::vector<uint8_t> out{'Z'};
  Put32(out, static_cast<uint32_t>(bitmap_file.size()));
  Put32(out, static_cast<uint32_t>(packed.size()));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace zr3::tools
