/*
 * Reads an uncompressed 8-bit Windows bitmap from memory into a palette and top-down pixel rows.
 * Headers, colour table and pixel range are each checked against the file's length before anything
 * is copied, and the first failed check returns nullopt with a reason. The padding of the rows is
 * kept, so users must step by row_length, not by width.
 */
#include "engine/bitmap_file.h"

#include <cstring>
#include <limits>

#include "state/little_endian.h"

namespace zr3 {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kBitsAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kColoursUsedAt = 46;
constexpr size_t kPixelOffsetAt = 10;
constexpr uint32_t kMaxColours = 256;

// why may be null when the caller does not want the reason.
std::optional<Bitmap8> Refuse(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return std::nullopt;
}

int32_t LoadSigned32(const uint8_t* p) {
  return static_cast<int32_t>(LoadLe32(p));
}

}  // namespace

std::optional<Bitmap8> ReadBitmap8(std::span<const uint8_t> file, std::string* why) {
  if (file.size() < kBitmapHeaderBytes) return Refuse(why, "shorter than a bitmap's headers");
  const uint8_t* h = file.data();
  if (h[0] != 'B' || h[1] != 'M') return Refuse(why, "not a Windows bitmap (no \"BM\")");
  const uint32_t info_bytes = LoadLe32(h + kFileHeaderBytes);
  if (info_bytes < kInfoHeaderBytes || info_bytes > file.size() - kFileHeaderBytes)
    return Refuse(why, "an information header of " + std::to_string(info_bytes) +
                           " bytes (40 or more are read)");
  const int32_t width = LoadSigned32(h + kWidthAt);
  const int32_t stored_height = LoadSigned32(h + kHeightAt);
  // The smallest int32 is refused because its magnitude does not fit the int height.
  if (width <= 0 || stored_height == 0 || stored_height == std::numeric_limits<int32_t>::min())
    return Refuse(why, "a size of " + std::to_string(width) + " x " +
                           std::to_string(stored_height) + " pixels");
  const uint16_t bits = LoadLe16(h + kBitsAt);
  if (bits != 8)
    return Refuse(why, std::to_string(bits) + " bits a pixel (only 8-bit pictures are read)");
  const uint32_t compression = LoadLe32(h + kCompressionAt);
  if (compression != 0)
    return Refuse(why, "compressed pixels (method " + std::to_string(compression) +
                           "; only uncompressed pictures are read)");
  uint32_t colour_count = LoadLe32(h + kColoursUsedAt);
  // In this format a count of 0 stands for the full table of an 8-bit picture.
  if (colour_count == 0) colour_count = kMaxColours;
  if (colour_count > kMaxColours)
    return Refuse(why, std::to_string(colour_count) + " colours (256 at most)");

  const size_t table_at = kFileHeaderBytes + info_bytes;
  const size_t table_end = table_at + size_t{colour_count} * 4;
  if (table_end > file.size()) return Refuse(why, "its colour table is cut short");
  const bool top_down = stored_height < 0;
  const uint32_t height =
      top_down ? 0u - static_cast<uint32_t>(stored_height) : static_cast<uint32_t>(stored_height);
  // Rows are padded to a multiple of four bytes: width 5 takes 8, width 8 stays 8. With 64 bits
  // the product with the height cannot overflow.
  const uint64_t row_length = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
  const uint64_t pixel_bytes = row_length * height;
  // Tools write where the pixels start; a file that gets it wrong has them after the table.
  const uint32_t pixel_offset = LoadLe32(h + kPixelOffsetAt);
  // The stored offset is used only if it lies behind the colour table and all rows fit after it.
  size_t pixels_at = table_end;
  if (pixel_offset >= table_end && pixel_offset <= file.size() &&
      pixel_bytes <= file.size() - pixel_offset)
    pixels_at = pixel_offset;
  if (pixel_bytes > file.size() - pixels_at) return Refuse(why, "its pixel rows are cut short");

  Bitmap8 bitmap;
  bitmap.width = width;
  bitmap.row_length = static_cast<int>(row_length);
  bitmap.height = static_cast<int>(height);
  bitmap.colour_count = static_cast<int>(colour_count);
  for (uint32_t i = 0; i < colour_count; ++i) {
    const uint8_t* c = file.data() + table_at + 4 * i;
    // The file keeps each colour as blue, green, red and a spare byte, hence the reversed order.
    bitmap.colours[i] = {c[2], c[1], c[0], 0};
  }
  bitmap.pixels.resize(pixel_bytes);
  for (uint32_t y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first: with height 3, row 0 comes from
    // stored row 2.
    const uint32_t stored_row = top_down ? y : height - 1 - y;
    std::memcpy(bitmap.pixels.data() + y * row_length,
                file.data() + pixels_at + stored_row * row_length, row_length);
  }
  return bitmap;
}

}  // namespace zr3
