// The action queue: the participants whose magic or special attack is being shown. While any
// is queued, only they and the effects advance.
#pragma once

#include <array>
#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

constexpr int32_t kFreeQueueEntry = -1;
extern std::array<int32_t, 16> ActionQueue;  // slots, kFreeQueueEntry free
extern uint8_t ActionInProgress;             // 1 while any entry is used

void ClearActionQueue();
// Marks the participant queued and writes its slot into the first free entry; a full queue
// drops it.
void QueueActorAction(BattleChar& actor);
// Takes every entry of the participant's slot out of the queue.
void DequeueActorAction(BattleChar& actor);

// One QueueActorAction as it can be taken back: the entry it wrote (kFreeQueueEntry when the
// queue was full) and whether the participant stood queued already.
struct QueuedAction {
  int32_t entry = kFreeQueueEntry;
  bool was_queued = false;
};
// QueueActorAction, telling what it changed.
QueuedAction QueueActorActionUndoable(BattleChar& actor);
// Takes back only what that call queued: a participant queued before, for an action still being
// shown, stays queued for it.
void TakeBackQueuedAction(BattleChar& actor, const QueuedAction& queued);

}  // namespace zr3
