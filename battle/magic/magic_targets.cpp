/*
 * Turns a magic picked in battle into the member's pending action. ChooseBattleMagicTarget asks
 * for a participant or a cell as the magic's record demands, then stores the next state, the move
 * and the target on the member. A cancel returns false before anything is written to it.
 * GetMagicStatusBit is a separate lookup from magic id to status bits.
 */
#include "battle/magic/magic_targets.h"

#include "battle/magic/magic_hooks.h"
#include "engine/ui/window_list.h"
#include "field/battle_hooks.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"

namespace zr3 {

namespace {

struct StatusBit {
  int32_t magic;
  uint32_t bit;
};
// Several ids may share a bit, and 107 carries two: 0x1002 is 0x1000 with the 0x0002 of 53.
constexpr StatusBit kStatusBits[] = {
    {44, 0x0010}, {45, 0x0020}, {46, 0x0040},  {47, 0x0080},  {48, 0x0100}, {97, 0x0100},
    {49, 0x0200}, {50, 0x0400}, {53, 0x0002},  {54, 0x0004},  {98, 0x0004}, {56, 0x0008},
    {80, 0x0008}, {95, 0x0008}, {107, 0x1002}, {109, 0x2000},
};

constexpr int32_t kMayHitProtected = 52;
constexpr int kCancel = -2;
constexpr int kNoChoice = 0;
constexpr uint8_t kCastState = 5;
constexpr uint8_t kPlacedState = 37;  // a member in it keeps its cell
constexpr int32_t kDestinationRange = 8;
constexpr uint32_t kCancelCell = 0xFFFF;
constexpr int32_t kAimed = 0x04;
constexpr int32_t kNoTargetedCommand = 0x10;

}  // namespace

uint32_t GetMagicStatusBit(int32_t magic) {
  for (const StatusBit& s : kStatusBits) {
    if (s.magic == magic) return s.bit;
  }
  return 0;
}

bool ChooseBattleMagicTarget(int32_t character_id, int32_t magic) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return false;
  BattleChar& member = BattleChars[static_cast<size_t>(slot)];
  const MagicRecord& record = GetMagicData(magic);
  // Choices count from 1, with 0 for none, so slot 2 becomes choice 3 and target 2 again below.
  int choice = slot + 1;  // the member itself
  if (record.target == kMagicTargetOpponent || record.target == kMagicTargetAlly) {
    const bool opponent = record.target == kMagicTargetOpponent;
    choice =
        BattleHooks.select_battle_target(character_id, opponent ? kTargetEnemies : kTargetParty,
                                         opponent && magic == kMayHitProtected ? 1 : 0, 0, 1);
    CloseAutoWindows();
    // A placed member skips the cell picker and keeps its stored kMagicCell.
    if (choice == kCancel || choice == kNoChoice) return false;
  } else if (record.target == kMagicTargetCell && member.U8(BattleChar::kState) != kPlacedState) {
    const uint32_t cell = MagicHooks.select_move_destination(member, kDestinationRange);
    if (cell == kCancelCell) return false;
    member.SetU32(BattleChar::kMagicCell, cell);
  }
  const int32_t target = choice - 1;
  SetActorNextState(member, kCastState);
  member.SetU16(BattleChar::kSavedMove, static_cast<uint16_t>(magic));
  member.SetU16(BattleChar::kSavedTarget, static_cast<uint16_t>(target));
  // True when 0x04 is set and 0x10 is not: flags 0x14 fail and clear the command.
  if ((record.flags & (kAimed | kNoTargetedCommand)) == kAimed) {
    MagicHooks.set_actor_command(member, kCastState, target, magic);
  } else {
    MagicHooks.clear_actor_command(member);
  }
  return true;
}

}  // namespace zr3
