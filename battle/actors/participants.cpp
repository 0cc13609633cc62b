#include "battle/actors/participants.h"

#include <algorithm>
#include <array>

#include "engine/random.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr uint32_t kParty = BattleChar::kPartySide;
constexpr uint32_t kEnemies = BattleChar::kEnemySide;
constexpr uint32_t kThird = BattleChar::kThirdSide;

constexpr std::array<uint32_t, 9> kElementMasks = {0,    0x01, 0x02, 0x04, 0x08,
                                                   0x10, 0x20, 0x40, 0x80};

constexpr int32_t kSpeedClassBase = 12;
constexpr int32_t kSpeedClassFactor = 7;
constexpr int32_t kFastestClass = 1;
constexpr int32_t kSlowestClass = 10;
// Random() sees only the low 16 bits of its range.
constexpr int32_t kLongestDrawnPeriod = 0xFFFE;

bool Swapped(const BattleChar& c) {
  return (c.U32(BattleChar::kStatus) & BattleStatus::kSidesSwapped) != 0;
}

uint32_t Side(const BattleChar& c) {
  return c.U16(BattleChar::kIdWord) & BattleChar::kSideBits;
}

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

uint32_t GetAllyMask(const BattleChar& c) {
  const uint32_t side = Side(c);
  if ((side & kThird) != 0) return kThird;
  if ((side & kParty) != 0) return Swapped(c) ? kEnemies : kParty;
  if ((side & kEnemies) != 0) return Swapped(c) ? kParty : kEnemies;
  return 0;
}

uint32_t GetOpponentMask(const BattleChar& c) {
  const uint32_t side = Side(c);
  if ((side & kThird) != 0) return Swapped(c) ? 0 : kEnemies;
  if ((side & kParty) != 0) return Swapped(c) ? kParty : kEnemies;
  if ((side & kEnemies) != 0) return Swapped(c) ? kEnemies : kParty;
  return 0;
}

bool InSideMask(const BattleChar& c, uint32_t mask) {
  return (Side(c) & mask) != 0;
}

void ComputeSpeedClasses() {
  const int32_t leader = std::max<int32_t>(BattleChars[0].U16(BattleChar::kSpeed), 1);
  for (BattleChar& c : BattleChars) {
    if (!IsOccupied(c)) continue;
    const int32_t speed = c.U16(BattleChar::kSpeed);
    const int32_t cls = kSpeedClassBase - kSpeedClassFactor * speed / leader;
    c.SetU8(BattleChar::kSpeedClass,
            static_cast<uint8_t>(std::clamp(cls, kFastestClass, kSlowestClass)));
  }
}

uint32_t ElementMaskOf(uint32_t digit) {
  return digit < kElementMasks.size() ? kElementMasks[digit] : 0;
}

int32_t StartingAnimPhase(int32_t period) {
  if (period < 0 || period > kLongestDrawnPeriod) {
    Random(1);
    return 0;
  }
  return Random(static_cast<uint32_t>(period) + 1);
}

}  // namespace zr3
