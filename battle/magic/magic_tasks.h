// Magic effect tasks: one running magic effect per record of a pool of 128, advanced once per
// battle frame by its magic's update routine and painted once per drawn frame by its draw
// routine, both in pool order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/magic_table.h"
#include "state/battle_char.h"

namespace zr3 {

constexpr uint16_t kTaskFree = 0x80;
constexpr size_t kMagicTaskCount = 128;
constexpr size_t kTaskWorkWords = 9;

struct MagicEffectTask {
  uint16_t flags = kTaskFree;  // bit 7 free; every other bit 0 while it runs
  int32_t magic_id = 0;        // -1: neither updated nor drawn, yet not free
  int32_t frame = 0;
  std::array<int32_t, kTaskWorkWords> work{};
  int32_t sprite = -1;  // the main effect part (an actor record index), -1 none
  BattleChar* caster = nullptr;
  BattleChar* target = nullptr;
};

extern std::array<MagicEffectTask, kMagicTaskCount> MagicEffectTaskPool;

// Frees every record (the battle set-up).
void ResetMagicEffectTasks();
// The first free record, cleared and still free while its routine takes what it needs; null
// when all 128 run.
MagicEffectTask* TakeMagicTask();
// Starts a taken record: running, frame 0, the magic, caster, target and main part.
void StartMagicTask(MagicEffectTask& task, int32_t magic, BattleChar* caster, BattleChar* target,
                    int32_t sprite);
// Records running (bit 7 clear).
size_t CountRunningMagicTasks();

using MagicTaskRoutine = void (*)(MagicEffectTask& task);
extern std::array<MagicTaskRoutine, kMagicCount> MagicUpdateTable;
extern std::array<MagicTaskRoutine, kMagicCount> MagicDrawTable;

// The routine of ids without an update or draw routine of their own.
void NullHandler(MagicEffectTask& task);

// Runs the update routine of every running task in pool order.
void UpdateMagicEffects();
// Runs the draw routine of every running task in pool order, unless a modal menu window is open.
void DrawMagicEffects();

}  // namespace zr3
