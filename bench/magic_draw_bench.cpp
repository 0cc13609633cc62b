// The cost of each magic draw routine over an effect that fills the play view, as a multiple of
// a memcpy of the 640 x 480 frame: parts at their largest scales, the turned view, the lens, the
// columns and the beam.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/magic/draw/draw_primitives.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_tasks.h"
#include "bench/ratio_report.h"
#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace {

using namespace zr3;
namespace F = EffectField;

constexpr const char* kMemcpy = "memcpy_frame";
// StartWorld fills chips from (720 + 224) * 16 = 15104 on, and Part gives its sprites the same
// bank, so both have to use this one constant.
constexpr int32_t kBank = 720;

bool StartWorld() {
  platform::BackendOptions options;
  options.headless = true;
  options.kept_presents = 0;
  options.kept_audio_ms = 0;
  std::string error;
  // The chain stops at the first step that fails, so the work areas and the drawing are set up
  // only once the backend has started.
  if (!platform::StartBackend(options, &error) || !AllocWorkAreas() || !InitDraw()) {
    std::fprintf(stderr, "magic draw bench: no display: %s\n", error.c_str());
    return false;
  }
  // Opaque chips of many colours and patterns whose 64 cells are all used.
  const size_t first_chip = (kBank + 224) * 16;
  // Each chip is 256 bytes with values from 17 to 196. The factor 7 shifts the pattern from chip
  // to chip: chip 0 starts at 17, chip 1 at 24.
  for (size_t k = 0; k < 64; ++k) {
    for (size_t i = 0; i < 256; ++i)
      Chip[(first_chip + k) * 256 + i] = uint8_t(17 + (k * 7 + i) % 180);
    OvlChipWork[first_chip + k] = 0x20;
  }
  // A pattern is 128 bytes, 64 little-endian cells of 16 bits. Cell i of pattern p holds (p + i) %
  // 64, so each pattern names all 64 chips once, rotated by one from its neighbour: 0x701 runs 1
  // to 63 and then 0.
  for (int p = 0x700; p < 0x740; ++p) {
    for (int i = 0; i < 64; ++i) StoreLe16(CharPat + p * 128 + 2 * i, uint16_t((p + i) % 64));
  }
  // The exclusive or makes each row a different permutation of the 256 colours. Row 0 leaves them
  // unchanged, while row 5 turns 16 into 21.
  for (size_t r = 0; r < RemapTables.size(); ++r) {
    for (int p = 0; p < 256; ++p) RemapTables[r][p] = uint8_t(p ^ r);
  }
  // This happens once, not per effect. Sprites keep what an earlier effect wrote, so a set_up has
  // to write the sprites its task refers to.
  for (int32_t k = 0; k < 128; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
  for (size_t slot = 0; slot < 16; ++slot) {
    BattleChars[slot].SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
    BattleChars[slot].SetI32(BattleChar::kActorLink, -1);
  }
  BattleOriginX = 3;
  BattleOriginY = 2;
  return true;
}

// Claims a sprite by writing 0 over kSpriteFree and resets its link to -1. A caller that wants
// other attributes or a chain must therefore set them after this call, as effects 010 and 014 do.
void Part(int32_t index, int32_t x, int32_t y, int32_t frame, int32_t w24 = 16, int32_t w34 = 0) {
  SetSpriteField(index, F::kFineX, x);
  SetSpriteField(index, F::kFineY, y);
  SetSpriteField(index, F::kHeight, 0);
  SetSpriteField(index, F::kPatternBase, 0x700);
  SetSpriteField(index, F::kFrame, frame);
  SetSpriteField(index, F::kChipBank, kBank);
  SetSpriteField(index, F::kAttributes, 0);
  SetSpriteField(index, F::kW24, w24);
  SetSpriteField(index, F::kW34, w34);
  SetSpriteField(index, F::kW38, 3);
  SetSpriteField(index, F::kW50, 64);
  SetSpriteField(index, F::kW58, 255);
  SetSpriteField(index, F::kTint, 255);
  SetSpriteField(index, F::kLink, -1);
}

// Five enemies in slots 6 to 10 spread over the view; the caster in slot 0 facing right.
void Bodies() {
  // The sprite index is the slot plus one, so the bodies take sprites 1 and 7 to 11, below the
  // effects' own, which start at 20. Slot 10 stands at x = 60 + 100 * 4 = 460; slots 0 and 6 share
  // x = 60.
  for (int32_t slot : {0, 6, 7, 8, 9, 10}) {
    BattleChar& who = BattleChars[size_t(slot)];
    who.SetU16(BattleChar::kIdWord, uint16_t(slot));
    who.SetI32(BattleChar::kActorLink, slot + 1);
    Part(slot + 1, 60 + 100 * (slot % 6), 330, 0);
  }
  SetSpriteField(1, F::kFacing, 4);
}

// One measured case: magic selects the routine in MagicDrawTable, frame is the moment of the
// effect to draw, and set_up supplies the sprites and work values that the task would have by
// then.
struct Effect {
  const char* name;
  int32_t magic;
  int32_t frame;
  std::function<void(MagicEffectTask&)> set_up;
};

std::vector<Effect> Effects() {
  // Places part k in sprite 20 + k and notes that index in work[k + 1]. With a count of 7, sprites
  // 20 to 26 go into work[1] to work[7], the last one at (500, 320).
  auto parts = [](MagicEffectTask& t, int count, int32_t w24, int32_t w34) {
    for (int k = 0; k < count; ++k) {
      Part(20 + k, 80 + 70 * k, 200 + 20 * k, k, w24, w34);
      t.work[size_t(k) + 1] = 20 + k;
    }
  };
  return {
      {"002", 2, 50, [&](MagicEffectTask& t) { parts(t, 7, 16, 1); }},
      {"006", 6, 70,
       [](MagicEffectTask& t) {
         t.work[1] = 8;
         t.work[2] = 1;
       }},
      {"010", 10, 200,
       [](MagicEffectTask& t) {
         // Builds three chains of 16 sprites. Each links to the next index, and sprites 35, 51 and
         // 67 end their chains with -1; the work entries below hold the heads 20, 36 and 52.
         for (int k = 0; k < 48; ++k) {
           Part(20 + k, 40 + 12 * k, 120 + 4 * k, k % 8);
           SetSpriteField(20 + k, F::kLink, k % 16 == 15 ? -1 : 21 + k);
         }
         t.work[1] = 20, t.work[2] = 36, t.work[3] = 52;
       }},
      {"014", 14, 190,
       [&](MagicEffectTask& t) {
         parts(t, 8, 16, 0);
         // The eight parts occupy sprites 20 to 27, so 40 is free for the task's own sprite.
         Part(40, 300, 250, 7, 16, 24);
         SetSpriteField(40, F::kAttributes, 0x442);
         t.sprite = 40;
       }},
      {"018", 18, 150,
       [](MagicEffectTask& t) {
         t.work[1] = 40;
         t.work[2] = 12;
       }},
      {"022", 22, 100, [&](MagicEffectTask& t) { parts(t, 6, 16, 2); }},
      {"025", 25, 200,
       [](MagicEffectTask& t) {
         // Replaces the target in slot 6 that RunEffect gave the task; slot 8 is also one that
         // Bodies fills.
         t.target = &BattleChars[8];
         t.work[1] = 0;
       }},
      {"065", 65, 50, [&](MagicEffectTask& t) { parts(t, 2, 255, 0); }},
      {"078", 78, 50, [](MagicEffectTask&) {}},
      {"084", 84, 50, [&](MagicEffectTask& t) { parts(t, 1, 16, 0); }},
      {"086", 86, 50, [&](MagicEffectTask& t) { parts(t, 8, 16, 0); }},
      {"168", 168, 50, [&](MagicEffectTask& t) { parts(t, 6, 64, 0); }},
      {"177", 177, 1,
       [](MagicEffectTask& t) {
         Part(40, 300, 250, 0);
         t.sprite = 40;
       }},
      {"178", 178, 50,
       [](MagicEffectTask& t) {
         Part(40, 300, 250, 0, 64);
         t.sprite = 40;
       }},
      {"181", 181, 100,
       [](MagicEffectTask& t) {
         t.work[1] = 175;
         t.work[2] = 2;
       }},
      {"186", 186, 400, [](MagicEffectTask& t) { t.work[2] = 10; }},
  };
}

void RunEffect(benchmark::State& state, const Effect& effect) {
  Bodies();
  MagicEffectTask task;
  StartMagicTask(task, effect.magic, &BattleChars[0], &BattleChars[6], -1);
  // Must come after StartMagicTask and before set_up: it clears the whole work array, and entries
  // that set_up leaves alone stay -1.
  task.work.fill(-1);
  task.frame = effect.frame;
  effect.set_up(task);
  const MagicEffectTask start = task;
  for (auto _ : state) {
    // Every iteration starts from the same task, so a change the routine makes to its frame or
    // work values does not carry over. Sprites are not restored.
    task = start;
    MagicDrawTable[size_t(effect.magic)](task);
    benchmark::ClobberMemory();
  }
}

void CopyFrame(benchmark::State& state) {
  std::vector<uint8_t> from(640 * 480, 3), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    // Together with the clobber below, this keeps the compiler from dropping a copy whose result
    // nobody reads.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!StartWorld()) return 1;
  benchmark::RegisterBenchmark(kMemcpy, CopyFrame);
  const std::vector<Effect> effects = Effects();
  std::vector<std::string> names;
  // The names are kept because the results are looked up by the same strings after the run.
  for (const Effect& e : effects) {
    names.push_back(std::string("draw_magic_") + e.name);
    benchmark::RegisterBenchmark(names.back().c_str(), RunEffect, e);
  }
  const bench::RunTimes times = bench::RunBenchmarks(argc, argv);
  for (const std::string& name : names) times.PrintCost(name, kMemcpy, "x memcpy");
  // Undoes StartWorld in reverse order, with the backend last.
  ReleaseDraw();
  FreeWorkAreas();
  platform::StopBackend();
  return 0;
}
