#include "battle/flow/flow_stand_ins.h"

#include <algorithm>
#include <cstddef>

#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/grid/battle_bodies.h"
#include "engine/log.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
constexpr int32_t kStrikePeriod = 30;

bool Alive(const BattleChar& c) {
  return IsOccupied(c) && (c.U16(BC::kBattleFlags) & BattleFlag::kDead) == 0 &&
         c.U16(BC::kCharId) != BC::kNone;
}

BattleChar* FirstAlive(uint16_t side) {
  for (BattleChar& c : BattleChars) {
    if (Alive(c) && (c.U16(BC::kIdWord) & side) != 0) return &c;
  }
  return nullptr;
}

void Fall(BattleChar& c) {
  c.SetU16(BC::kBattleFlags,
           static_cast<uint16_t>(c.U16(BC::kBattleFlags) | BattleFlag::kDead | BattleFlag::kDying));
  const int32_t body = BodyOf(c);
  if (body != BC::kNoBody) {
    const auto k = static_cast<uint32_t>(body);
    SetActorField(k, GameState::kActorFlags, ActorField(k, GameState::kActorFlags) | kBodyHidden);
  }
}

void Strike(uint16_t side, uint16_t opponents) {
  BattleChar* attacker = FirstAlive(side);
  BattleChar* target = FirstAlive(opponents);
  if (attacker == nullptr || target == nullptr) return;
  const uint32_t hp = target->U32(BC::kHp);
  const uint32_t damage = std::min<uint32_t>(std::max<uint32_t>(attacker->U16(BC::kAttack), 1), hp);
  target->SetU32(BC::kHp, hp - damage);
  if (hp == damage) Fall(*target);
}

}  // namespace

void UpdateBattleActors() {
  static bool said = false;
  ReportStandIn(said, "the participants' logic (the first of each side strikes every 30 frames)");
  ++BattleFrameCounter;
  if (BattleFrameCounter % kStrikePeriod != 0) return;
  Strike(BC::kPartySide, BC::kEnemySide);
  Strike(BC::kEnemySide, BC::kPartySide);
}

void UpdateQueuedActors() {}

void AnimateBattleActor(BattleChar& actor) {
  StepUnitAnim(actor);
}

void TintStatusSprites() {}

void InitBattleHud() {}
void ShowBattleHud() {}
void HideBattleHud() {}
void UpdateBattleHud() {}
void RefreshEnemyPanel(const BattleChar&, bool) {}

int32_t SelectBattleMember() {
  static bool said = false;
  ReportStandIn(said, "the battle commands (the party acts on its own)");
  return -1;
}

void BattleSystemMenu() {}
void CommandPartyMember(int32_t) {}
void ClearCommandMemory() {}

}  // namespace zr3
