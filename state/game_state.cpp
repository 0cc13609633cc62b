#include "state/game_state.h"

namespace zr3 {

GameState CurrentState;
GameState StagingState;
GameState RamSnapshot;

namespace {

bool Fits(size_t off, size_t width) {
  return off <= GameState::kSize && width <= GameState::kSize - off;
}

}  // namespace

uint8_t GameState::U8(size_t off) const {
  return Fits(off, 1) ? bytes_[off] : 0;
}

uint16_t GameState::U16(size_t off) const {
  if (!Fits(off, 2)) return 0;
  return static_cast<uint16_t>(bytes_[off] | bytes_[off + 1] << 8);
}

uint32_t GameState::U32(size_t off) const {
  if (!Fits(off, 4)) return 0;
  return static_cast<uint32_t>(bytes_[off]) | static_cast<uint32_t>(bytes_[off + 1]) << 8 |
         static_cast<uint32_t>(bytes_[off + 2]) << 16 |
         static_cast<uint32_t>(bytes_[off + 3]) << 24;
}

void GameState::SetU8(size_t off, uint8_t v) {
  if (Fits(off, 1)) bytes_[off] = v;
}

void GameState::SetU16(size_t off, uint16_t v) {
  if (!Fits(off, 2)) return;
  bytes_[off] = static_cast<uint8_t>(v);
  bytes_[off + 1] = static_cast<uint8_t>(v >> 8);
}

void GameState::SetU32(size_t off, uint32_t v) {
  if (!Fits(off, 4)) return;
  for (int i = 0; i < 4; ++i) bytes_[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace zr3
