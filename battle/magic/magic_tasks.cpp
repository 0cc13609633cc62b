/*
 * Holds the pool of magic effect tasks and runs it through two tables of routines indexed by magic
 * id. A cast takes a record and starts it, and later passes hand it to its routine until the free
 * bit is set again. A record taken but not yet started still counts as free, so a second take
 * before the start returns the same one.
 */
#include "battle/magic/magic_tasks.h"

#include "engine/game_mode.h"

namespace zr3 {

namespace {

constexpr uint32_t kModalMenuLayer = 0x11;

bool Runs(const MagicEffectTask& task) {
  return (task.flags & kTaskFree) == 0 && task.magic_id != -1;
}

// Every task is started by a cast routine with an id below 200; anything else is never run.
void RunPass(const std::array<MagicTaskRoutine, kMagicCount>& table) {
  // A task started by a routine during the pass still runs in that pass if its record lies further
  // on.
  for (MagicEffectTask& task : MagicEffectTaskPool) {
    if (!Runs(task) || task.magic_id < 0 || task.magic_id >= kMagicCount) continue;
    const MagicTaskRoutine routine = table[static_cast<size_t>(task.magic_id)];
    if (routine != nullptr) routine(task);
  }
}

}  // namespace

std::array<MagicEffectTask, kMagicTaskCount> MagicEffectTaskPool{};

void ResetMagicEffectTasks() {
  MagicEffectTaskPool.fill(MagicEffectTask{});
}

MagicEffectTask* TakeMagicTask() {
  for (MagicEffectTask& task : MagicEffectTaskPool) {
    if ((task.flags & kTaskFree) != 0) {
      // The work words are cleared here because StartMagicTask leaves them alone.
      task = MagicEffectTask{};
      return &task;
    }
  }
  return nullptr;
}

void StartMagicTask(MagicEffectTask& task, int32_t magic, BattleChar* caster, BattleChar* target,
                    int32_t sprite) {
  task.flags = 0;
  task.magic_id = magic;
  task.frame = 0;
  task.caster = caster;
  task.target = target;
  task.sprite = sprite;
}

size_t CountRunningMagicTasks() {
  size_t n = 0;
  for (const MagicEffectTask& task : MagicEffectTaskPool) n += (task.flags & kTaskFree) == 0;
  return n;
}

void NullHandler(MagicEffectTask& /*task*/) {}

void UpdateMagicEffects() {
  RunPass(MagicUpdateTable);
}

void DrawMagicEffects() {
  if (GetControlLayer() == kModalMenuLayer) return;
  RunPass(MagicDrawTable);
}

}  // namespace zr3
