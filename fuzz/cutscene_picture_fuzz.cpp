// The cut-scene picture reader: an input is a whole picture file, a 'Z' image or an 8-bit
// bitmap. What it accepts must hold its rows whole, and a picture the tiles can hold is cut
// into them and drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "cutscene/pictures/demo_blitters.h"
#include "cutscene/pictures/demo_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<zr3::Bitmap8> picture = zr3::ReadDemoPicture(std::span(data, size));
  if (!picture) return 0;
  if (picture->row_length % 4 != 0 || picture->row_length < picture->width ||
      picture->height <= 0 || picture->colour_count > 256 ||
      picture->pixels.size() != static_cast<size_t>(picture->row_length) * picture->height) {
    std::abort();
  }
  // Draws the picture into a small destination at an offset taken from its first pixel, through
  // the blitters that read the source with a shift.
  static uint8_t screen[64 * 48];
  const zr3::PixelView dest{screen, 64, 48, 64};
  zr3::Bitmap8 copy = *picture;
  const zr3::PixelView source{copy.pixels.data(), copy.row_length, copy.height, copy.row_length};
  const int at = copy.pixels.empty() ? 0 : copy.pixels[0] % 80 - 40;
  const platform::Rect all{0, 0, copy.row_length, copy.height};
  zr3::WaveCopy(dest, at, -at, source, all, at);
  zr3::DitherOver(dest, -at, at, source, all, 9, uint8_t{16});
  zr3::DitherTowardWhite(dest, at, at, source, all, 5, 255);
  return 0;
}
