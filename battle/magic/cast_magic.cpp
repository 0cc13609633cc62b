#include "battle/magic/cast_magic.h"

#include <cstdio>

#include "engine/log.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

const SjisLiteral kTargetErrorText(
    "魔法のターゲットエラー！！！プログラマーを呼んでください！！( %d : %d )");

// The cast routines index the battle slots by the target, so after the report the cast is
// refused.
void ReportTargetError(int32_t target, int32_t magic) {
  DebugPrint("Target Error[");
  DebugPrintInt(target);
  DebugPrint("] Magic[");
  DebugPrintInt(magic);
  DebugPrint("]\n");
  char text[128];
  std::snprintf(text, sizeof text, kTargetErrorText.c_str(), static_cast<int>(magic),
                static_cast<int>(target));
  DebugMess(PackedText(text));
}

}  // namespace

bool CastMagic(BattleChar& caster, int32_t target, int32_t magic, bool pay_cost) {
  const bool target_ok =
      (target >= 0 && static_cast<size_t>(target) < kBattleSlots) || target == kNoMagicTarget;
  if (!target_ok) {
    ReportTargetError(target, magic);
    return false;
  }
  if (magic < 0 || magic >= kMagicCount) return false;
  const MagicCastRoutine routine = MagicCastTable[static_cast<size_t>(magic)];
  // The table is complete from the start; an entry emptied by a test casts nothing.
  if (routine == nullptr) return false;
  if (!pay_cost) return routine(caster, target, magic);
  const int32_t cost = GetMagicMpCost(magic, caster);
  const uint32_t mp = caster.U32(BattleChar::kMp);
  if (mp < static_cast<uint32_t>(cost)) return false;
  if (!routine(caster, target, magic)) return false;
  caster.SetU32(BattleChar::kMp, caster.U32(BattleChar::kMp) - static_cast<uint32_t>(cost));
  return true;
}

}  // namespace zr3
