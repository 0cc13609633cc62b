/*
 * BattleChars is filled with empty slots here, and the slot, body, element and animation-phase
 * rules that other battle code relies on are answered from that data.
 */
#include "battle/actors/participants.h"

#include <algorithm>
#include <array>

#include "engine/random.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

// Indexed by the digit itself, so digit 3 gives 0x04 and digit 8 gives 0x80.
constexpr std::array<uint32_t, 9> kElementMasks = {0,    0x01, 0x02, 0x04, 0x08,
                                                   0x10, 0x20, 0x40, 0x80};

// Random() sees only the low 16 bits of its range.
constexpr int32_t kLongestDrawnPeriod = 0xFFFE;

}  // namespace

void ClearBattleChars() {
  for (BattleChar& c : BattleChars) {
    c = BattleChar{};
    c.SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
    c.SetU16(BattleChar::kCharId, BattleChar::kNone);
    c.SetI32(BattleChar::kActorLink, BattleChar::kNoBody);
  }
}

bool IsOccupied(const BattleChar& c) {
  return (c.U16(BattleChar::kIdWord) & BattleChar::kAbsent) == 0;
}

int32_t BodyOf(const BattleChar& c) {
  const int32_t link = c.I32(BattleChar::kActorLink);
  return link >= 0 && static_cast<size_t>(link) < GameState::kActorSlots ? link
                                                                         : BattleChar::kNoBody;
}

uint32_t ElementMaskOf(uint32_t digit) {
  return digit < kElementMasks.size() ? kElementMasks[digit] : 0;
}

int32_t StartingAnimPhase(int32_t period) {
  // Period 0xFFFE asks Random for 0xFFFF, the widest range it sees; 0xFFFF would ask for 0x10000,
  // whose low 16 bits are 0.
  if (period < 0 || period > kLongestDrawnPeriod) {
    Random(1);
    return 0;
  }
  return Random(static_cast<uint32_t>(period) + 1);
}

}  // namespace zr3
