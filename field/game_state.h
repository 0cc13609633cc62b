// The game-state record: 28,784 bytes that scripts address by offset and save files store as is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zr3 {

class GameState {
 public:
  static constexpr size_t kSize = 28784;

  // Named offsets grow as the modules that use them arrive.
  static constexpr size_t kCameraFineX = 0x018;
  static constexpr size_t kCameraFineY = 0x01C;
  static constexpr size_t kFrameCount = 0x078;
  static constexpr size_t kSystemFlags = 0x3D0;

  // Little-endian reads; an offset past the end reads as 0.
  uint8_t U8(size_t off) const;
  uint16_t U16(size_t off) const;
  uint32_t U32(size_t off) const;
  int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
  // Writes past the end are dropped.
  void SetU8(size_t off, uint8_t v);
  void SetU16(size_t off, uint16_t v);
  void SetU32(size_t off, uint32_t v);
  void SetI32(size_t off, int32_t v) { SetU32(off, static_cast<uint32_t>(v)); }

  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }

 private:
  std::array<uint8_t, kSize> bytes_{};
};

extern GameState CurrentState;
extern GameState StagingState;
extern GameState RamSnapshot;

}  // namespace zr3
