/*
 * Lays a bounds-checked view over bytes that start with a width and height, and fills such a
 * buffer from an archive entry. The view owns nothing, so its bytes must outlive it. Loading
 * rejects an oversized picture, while the constructor trims its height.
 */
#include "effects/scenes/scene_picture.h"

#include <algorithm>
#include <cstdio>

#include "engine/archive.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

constexpr size_t kHeaderBytes = 8;

}  // namespace

ScenePicture::ScenePicture(std::span<uint8_t> bytes) {
  if (bytes.size() <= kHeaderBytes) return;
  const size_t width = LoadLe32(bytes.data());
  const size_t held = bytes.size() - kHeaderBytes;
  // Leaves an empty view, which reads as 0 everywhere, and keeps the division below from dividing
  // by zero.
  if (width == 0 || width > held) return;
  pixels_ = bytes.data() + kHeaderBytes;
  width_ = width;
  height_ = std::min<size_t>(LoadLe32(bytes.data() + 4), held / width);
}

void ScenePicture::CopyBlock(int sx, int sy, int width, int height, int dx, int dy) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Tests the source first, because At would return 0 outside and blank the target pixel.
      if (Inside(sx + x, sy + y)) Set(dx + x, dy + y, At(sx + x, sy + y));
    }
  }
}

void ScenePicture::Clear() {
  std::fill_n(pixels_, width_ * height_, uint8_t{0});
}

bool LoadScenePicture(std::span<uint8_t> buffer, int32_t id) {
  if (!LoadEntryWithPalette(buffer, id)) {
    std::fprintf(stderr, "zr3: picture scene: entry 0x%04X cannot be read\n",
                 static_cast<unsigned>(id));
    return false;
  }
  if (buffer.size() < kHeaderBytes) return false;
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the check.
  const uint64_t pixels = uint64_t{LoadLe32(buffer.data())} * LoadLe32(buffer.data() + 4);
  if (pixels > buffer.size() - kHeaderBytes) {
    ReportBadEntry(id, "picture larger than its buffer");
    return false;
  }
  return true;
}

}  // namespace zr3
