/*
 * Keeps the slots of participants whose action is being shown, together with two marks that go
 * with them: the actor's kQueued bit and the global ActionInProgress. Queueing sets both marks,
 * while removal frees entries and then recounts, so the global falls to 0 only when no entry is
 * left.
 */
#include "battle/actors/action_queue.h"

#include <algorithm>

namespace zr3 {

// Slot 0 is a real participant, so a zero-filled array would read as sixteen queued entries.
std::array<int32_t, 16> ActionQueue = [] {
  std::array<int32_t, 16> q{};
  q.fill(kFreeQueueEntry);
  return q;
}();
uint8_t ActionInProgress = 0;

namespace {

int32_t SlotOf(const BattleChar& actor) {
  return actor.U16(BattleChar::kIdWord) & BattleChar::kSlotBits;
}

void RecountInProgress() {
  const bool any = std::any_of(ActionQueue.begin(), ActionQueue.end(),
                               [](int32_t e) { return e != kFreeQueueEntry; });
  ActionInProgress = any ? 1 : 0;
}

}  // namespace

void ClearActionQueue() {
  ActionQueue.fill(kFreeQueueEntry);
  ActionInProgress = 0;
}

void QueueActorAction(BattleChar& actor) {
  // Both marks are set even when no entry is free.
  ActionInProgress = 1;
  actor.SetU8(BattleChar::kTactics, actor.U8(BattleChar::kTactics) | BattleTactics::kQueued);
  const auto free = std::find(ActionQueue.begin(), ActionQueue.end(), kFreeQueueEntry);
  if (free != ActionQueue.end()) *free = SlotOf(actor);
}

void DequeueActorAction(BattleChar& actor) {
  actor.SetU8(BattleChar::kTactics,
              static_cast<uint8_t>(actor.U8(BattleChar::kTactics) & ~BattleTactics::kQueued));
  std::replace(ActionQueue.begin(), ActionQueue.end(), SlotOf(actor), kFreeQueueEntry);
  RecountInProgress();
}

QueuedAction QueueActorActionUndoable(BattleChar& actor) {
  QueuedAction queued;
  queued.was_queued = (actor.U8(BattleChar::kTactics) & BattleTactics::kQueued) != 0;
  // Found before queueing: QueueActorAction makes the same search on the unchanged queue, so this
  // is the entry it will write.
  const auto free = std::find(ActionQueue.begin(), ActionQueue.end(), kFreeQueueEntry);
  if (free != ActionQueue.end()) queued.entry = static_cast<int32_t>(free - ActionQueue.begin());
  QueueActorAction(actor);
  return queued;
}

void TakeBackQueuedAction(BattleChar& actor, const QueuedAction& queued) {
  // An actor not queued before loses its entries and its bit. Otherwise only the recorded entry is
  // freed and the bit stays.
  if (!queued.was_queued) return DequeueActorAction(actor);
  if (queued.entry != kFreeQueueEntry) {
    ActionQueue[static_cast<size_t>(queued.entry)] = kFreeQueueEntry;
  }
  RecountInProgress();
}

}  // namespace zr3
