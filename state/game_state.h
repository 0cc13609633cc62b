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
  static constexpr size_t kCameraX = 0x000;  // camera cell
  static constexpr size_t kCameraY = 0x004;
  static constexpr size_t kScrollLeft = 0x008;  // scroll limits of the camera cell
  static constexpr size_t kScrollRight = 0x00C;
  static constexpr size_t kScrollTop = 0x010;
  static constexpr size_t kScrollBottom = 0x014;
  static constexpr size_t kCameraFineX = 0x018;
  static constexpr size_t kCameraFineY = 0x01C;
  static constexpr size_t kOriginX = 0x02C;  // field map origin in cells
  static constexpr size_t kOriginY = 0x030;
  static constexpr size_t kFrameCount = 0x078;
  static constexpr size_t kEngineSwitches = 0x098;
  static constexpr size_t kWipeColour = 0x0B8;  // red, green, blue bytes
  static constexpr size_t kMenuTick = 0x0C0;    // frames of the running menu
  static constexpr size_t kSystemFlags = 0x3D0;

  // The field characters: 128 records of 96 bytes; actor 0 is the leader.
  static constexpr size_t kActors = 0xB28;
  static constexpr size_t kActorSize = 96;
  static constexpr size_t kActorX = 0x00;  // cell
  static constexpr size_t kActorY = 0x04;
  static constexpr size_t kActorZ = 0x08;
  static constexpr size_t kActorDirection = 0x0C;  // 0-7, 8 or more none
  static constexpr size_t kActorFineX = 0x3C;
  static constexpr size_t kActorFineY = 0x40;
  static constexpr size_t kActorFineZ = 0x44;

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
