#include "battle/magic/cast_magic.h"

#include "engine/log.h"
#include "state/battle_actors.h"

namespace zr3 {

// The cast routines come with the magic effects; until then no magic starts an effect.
std::array<MagicCastRoutine, kMagicCount> MagicCastTable{};

bool CastMagic(BattleChar& caster, int32_t target, int32_t magic, bool pay_cost) {
  // The routines index the battle slots by the target, so no other value may reach them.
  const bool target_ok =
      (target >= 0 && static_cast<size_t>(target) < kBattleSlots) || target == kNoMagicTarget;
  if (!target_ok || magic < 0 || magic >= kMagicCount) return false;
  const MagicCastRoutine routine = MagicCastTable[static_cast<size_t>(magic)];
  if (routine == nullptr) {
    static bool said = false;
    ReportStandIn(said, "the magic cast routines (no magic starts an effect)");
    return false;
  }
  if (!pay_cost) return routine(caster, target, magic);
  const int32_t cost = GetMagicMpCost(magic, caster);
  const uint32_t mp = caster.U32(BattleChar::kMp);
  if (mp < static_cast<uint32_t>(cost)) return false;
  if (!routine(caster, target, magic)) return false;
  caster.SetU32(BattleChar::kMp, caster.U32(BattleChar::kMp) - static_cast<uint32_t>(cost));
  return true;
}

}  // namespace zr3
