// The pictures of the picture scenes as their loads leave them: u32 width, u32 height, then the
// pixels row by row. A view of one never reads or writes outside the bytes that hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

class ScenePicture {
 public:
  ScenePicture() = default;
  // A picture that claims more rows than its bytes hold keeps the whole rows they hold.
  explicit ScenePicture(std::span<uint8_t> bytes);

  int Width() const { return static_cast<int>(width_); }
  int Height() const { return static_cast<int>(height_); }
  // 0 outside the picture.
  uint8_t At(int x, int y) const {
    return Inside(x, y) ? pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)] : 0;
  }
  void Set(int x, int y, uint8_t value) {
    if (Inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)] = value;
  }
  // Copies the width x height block at (sx, sy) to (dx, dy) of the same picture, pixel by pixel
  // row by row; pixels outside the picture are neither read nor written.
  void CopyBlock(int sx, int sy, int width, int height, int dx, int dy);
  // Every pixel := 0.
  void Clear();

 private:
  bool Inside(int x, int y) const {
    return x >= 0 && y >= 0 && static_cast<size_t>(x) < width_ && static_cast<size_t>(y) < height_;
  }

  uint8_t* pixels_ = nullptr;
  size_t width_ = 0;
  size_t height_ = 0;
};

// Loads a picture entry of two streams (its palette into ScratchPalette, the picture into
// buffer), bounded by the buffer. False, with a line on stderr, when the entry cannot be read or
// its picture is larger than the buffer.
bool LoadScenePicture(std::span<uint8_t> buffer, int32_t id);

}  // namespace zr3
