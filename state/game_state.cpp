/*
 * Holds the game states and reads or changes single members and event flags in them, ignoring
 * numbers out of range.
 */
#include "state/game_state.h"

#include <cstring>

namespace zr3 {

GameState CurrentState;
GameState StagingState;
GameState RamSnapshot;
uint8_t RamSnapshotValid = 0;

// Returns a copy, so changing it leaves the state alone; a bad index gives an all-zero record.
BattleChar GameState::MemberRecord(size_t m) const {
  BattleChar record;
  if (m < kMemberCount) std::memcpy(record.Bytes(), Bytes() + Member(m), BattleChar::kSize);
  return record;
}

bool GameState::Flag(uint32_t n) const {
  // Flag 13 is bit 5 of byte 1.
  return n < kFlagCount && (U8(kEventFlags + n / 8) >> (n % 8) & 1) != 0;
}

void GameState::SetFlag(uint32_t n) {
  if (n >= kFlagCount) return;
  const size_t off = kEventFlags + n / 8;
  SetU8(off, static_cast<uint8_t>(U8(off) | 1u << (n % 8)));
}

void GameState::ClearFlag(uint32_t n) {
  if (n >= kFlagCount) return;
  const size_t off = kEventFlags + n / 8;
  SetU8(off, static_cast<uint8_t>(U8(off) & ~(1u << (n % 8))));
}

void SetFlag(uint32_t n) {
  CurrentState.SetFlag(n);
}

void TakeSnapshot() {
  RamSnapshot = CurrentState;
  // Only the copy is marked, so the live state gets this entry reason when restored.
  RamSnapshot.SetU32(GameState::kEntryReason, kImageEntry);
  RamSnapshotValid = 1;
}

void RestoreStateBackup() {
  CurrentState = RamSnapshot;
}

}  // namespace zr3
