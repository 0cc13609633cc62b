// Effect routine 0's bitmap reader: an input is a whole effect bitmap file, copied into a view of
// the largest effect surface (1024 x 352) with a wider pitch; a copy may touch nothing outside
// the view.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "effects/fx0/effect_bitmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kWidth = 1024, kHeight = 352, kPitch = 1040;
  constexpr uint8_t kMargin = 0xEE;
  static std::vector<uint8_t> surface(static_cast<size_t>(kPitch) * kHeight);
  std::fill(surface.begin(), surface.end(), kMargin);
  const zr3::PixelView view{surface.data(), kWidth, kHeight, kPitch};
  zr3::CopyFxBitmap(std::span(data, size), view);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = kWidth; x < kPitch; ++x) {
      if (surface[static_cast<size_t>(y * kPitch + x)] != kMargin) std::abort();
    }
  }
  return 0;
}
