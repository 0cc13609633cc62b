// The cost of the magic effects' passes: a full pool of 128 tasks of magic 1 in flight, updated
// and drawn once per frame, as a share of a frame at 60 frames a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "bench/ratio_report.h"
#include "engine/content_table.h"
#include "rules/curve_paths.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace {

using namespace zr3;

constexpr const char* kPool = "magic_pool_128/update_and_draw";
constexpr double kFrameNs = 1e9 / 60;
constexpr int32_t kFlightFrames = 47;  // the bolt flies for frames 1 to 47

// Two participants and 16 bolts cast between them (one per curve path); the other tasks run
// the same bolts' records and paths at staggered frames, so the whole pool stays in flight.
void FillPool() {
  std::string error;
  InstallContentTable(kMagicTableSchema,
                      "columns id name flags category range target cast_time mp_cost level "
                      "anim power\n1 \"a\" 0x44 0 6 0 20 5 1 1 30\n",
                      &error);
  MagicHooks.load_effect_sprite = [](int32_t) {};
  for (int32_t k = 0; k < 128; ++k) {
    SetSpriteField(k, EffectField::kAttributes, kSpriteFree);
    SetSpriteField(k, EffectField::kLink, kNoSprite);
  }
  const int32_t places[2][3] = {{0, 1, 160}, {6, 7, 480}};
  for (const auto& [slot, body, x] : places) {
    BattleChar& who = BattleChars[static_cast<size_t>(slot)];
    who.SetU16(BattleChar::kIdWord, static_cast<uint16_t>((slot == 0 ? 0x10 : 0x20) | slot));
    who.SetI32(BattleChar::kActorLink, body);
    SetSpriteField(body, EffectField::kAttributes, 0);
    SetSpriteField(body, EffectField::kFineX, x);
    SetSpriteField(body, EffectField::kFineY, 200);
  }
  ResetMagicEffectTasks();
  ResetSplineWorks();
  for (int i = 0; i < 16; ++i) CastMagic(BattleChars[0], 6, 1, false);
  for (size_t k = 16; k < kMagicTaskCount; ++k) {
    MagicEffectTaskPool[k] = MagicEffectTaskPool[k % 16];
  }
  for (size_t k = 0; k < kMagicTaskCount; ++k) {
    MagicEffectTaskPool[k].frame = static_cast<int32_t>(k) % kFlightFrames;
  }
}

void UpdateAndDraw(benchmark::State& state) {
  FillPool();
  for (auto _ : state) {
    UpdateMagicEffects();
    DrawMagicEffects();
    for (MagicEffectTask& task : MagicEffectTaskPool) {
      if (task.frame >= kFlightFrames) task.frame = 0;
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark(kPool, UpdateAndDraw);
  const bench::RunTimes times = bench::RunBenchmarks(argc, argv);
  if (const std::optional<double> ns = times.Time(kPool)) {
    std::printf("%s: %.4f %% of a 60 fps frame\n", kPool, *ns / kFrameNs * 100);
  } else {
    std::printf("%s: did not run\n", kPool);
  }
  return 0;
}
