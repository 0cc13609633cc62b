#include "battle/magic/magic_tables.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

#include "battle/magic/cast_magic.h"
#include "battle/magic/draw/draw_routines.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_tasks.h"
#include "battle/magic/routines/magic_routines.h"

namespace zr3 {

namespace {

constexpr int32_t kNoMagicIds[] = {0,   3,   15,  63,  66,  75,  93,  94,  96,  101, 102, 103,
                                   112, 118, 119, 121, 124, 126, 141, 147, 155, 198, 199};
constexpr int32_t kTaskOnlyIds[] = {55, 111, 114, 115, 120, 125, 127, 130, 135, 140, 142, 153};

// Says once per id and kind that a routine is not built yet.
void SayStandIn(std::bitset<kMagicCount>& said, int32_t magic, const char* kind, const char* what) {
  if (magic < 0 || magic >= kMagicCount || said.test(static_cast<size_t>(magic))) return;
  said.set(static_cast<size_t>(magic));
  std::fprintf(stderr, "zr3: the %s routine of magic %d is not built yet; %s\n", kind,
               static_cast<int>(magic), what);
}

bool CastStandIn(BattleChar& /*caster*/, int32_t /*target*/, int32_t magic) {
  static std::bitset<kMagicCount> said;
  SayStandIn(said, magic, "cast", "nothing is cast");
  return false;
}

void UpdateStandIn(MagicEffectTask& task) {
  static std::bitset<kMagicCount> said;
  SayStandIn(said, task.magic_id, "update", "the effect ends at once");
  EndMagicEffect(task);
}

constexpr bool NoMagic(int32_t magic) {
  return std::find(std::begin(kNoMagicIds), std::end(kNoMagicIds), magic) != std::end(kNoMagicIds);
}

template <class Routine>
constexpr void Put(std::array<Routine, kMagicCount>& table, std::initializer_list<int32_t> ids,
                   Routine routine) {
  for (int32_t id : ids) table[static_cast<size_t>(id)] = routine;
}

constexpr std::array<MagicCastRoutine, kMagicCount> BuildCastTable() {
  std::array<MagicCastRoutine, kMagicCount> table{};
  for (int32_t id = 0; id < kMagicCount; ++id) {
    table[static_cast<size_t>(id)] = NoMagic(id) ? StartMagicNone : CastStandIn;
  }
  Put<MagicCastRoutine>(table, {1, 81}, StartMagic001);
  for (int32_t id : kTaskOnlyIds) table[static_cast<size_t>(id)] = StartMagic055;
  Put<MagicCastRoutine>(table, {77}, StartMagic077);
  Put<MagicCastRoutine>(table, {13}, StartMagic013);
  Put<MagicCastRoutine>(table, {14}, StartMagic014);
  Put<MagicCastRoutine>(table, {16}, StartMagic016);
  Put<MagicCastRoutine>(table, {17, 20}, StartMagic017);
  Put<MagicCastRoutine>(table, {18}, StartMagic018);
  Put<MagicCastRoutine>(table, {19}, StartMagic019);
  Put<MagicCastRoutine>(table, {21}, StartMagic021);
  Put<MagicCastRoutine>(table, {22}, StartMagic022);
  Put<MagicCastRoutine>(table, {23}, StartMagic023);
  Put<MagicCastRoutine>(table, {24}, StartMagic024);
  Put<MagicCastRoutine>(table, {84}, StartMagic084);
  Put<MagicCastRoutine>(table, {85}, StartMagic085);
  Put<MagicCastRoutine>(table, {86}, StartMagic086);
  return table;
}

constexpr std::array<MagicTaskRoutine, kMagicCount> BuildUpdateTable() {
  std::array<MagicTaskRoutine, kMagicCount> table{};
  for (int32_t id = 0; id < kMagicCount; ++id) {
    table[static_cast<size_t>(id)] = NoMagic(id) ? NullHandler : UpdateStandIn;
  }
  Put<MagicTaskRoutine>(table, {1, 81}, UpdateMagic001);
  Put<MagicTaskRoutine>(table, {77}, UpdateMagic077);
  Put<MagicTaskRoutine>(table, {13}, UpdateMagic013);
  Put<MagicTaskRoutine>(table, {14}, UpdateMagic014);
  Put<MagicTaskRoutine>(table, {16}, UpdateMagic016);
  Put<MagicTaskRoutine>(table, {17}, UpdateMagic017);
  Put<MagicTaskRoutine>(table, {18}, UpdateMagic018);
  Put<MagicTaskRoutine>(table, {19}, UpdateMagic019);
  Put<MagicTaskRoutine>(table, {20}, UpdateMagic020);
  Put<MagicTaskRoutine>(table, {21}, UpdateMagic021);
  Put<MagicTaskRoutine>(table, {22}, UpdateMagic022);
  Put<MagicTaskRoutine>(table, {23}, UpdateMagic023);
  Put<MagicTaskRoutine>(table, {24}, UpdateMagic024);
  Put<MagicTaskRoutine>(table, {84}, UpdateMagic084);
  Put<MagicTaskRoutine>(table, {85}, UpdateMagic085);
  Put<MagicTaskRoutine>(table, {86}, UpdateMagic086);
  return table;
}

constexpr std::array<MagicTaskRoutine, kMagicCount> BuildDrawTable() {
  std::array<MagicTaskRoutine, kMagicCount> table{};
  table.fill(NullHandler);
  Put<MagicTaskRoutine>(table, {2}, DrawMagic002);
  Put<MagicTaskRoutine>(table, {6}, DrawMagic006);
  Put<MagicTaskRoutine>(table, {10, 12}, DrawMagic010);
  Put<MagicTaskRoutine>(table, {14}, DrawMagic014);
  Put<MagicTaskRoutine>(table, {18}, DrawMagic018);
  Put<MagicTaskRoutine>(table, {22}, DrawMagic022);
  Put<MagicTaskRoutine>(table, {25, 26, 27, 28, 29, 30}, DrawMagic025);
  Put<MagicTaskRoutine>(table, {65, 193}, DrawMagic065);
  Put<MagicTaskRoutine>(table, {78}, DrawMagic078);
  Put<MagicTaskRoutine>(table, {84}, DrawMagic084);
  Put<MagicTaskRoutine>(table, {86}, DrawMagic086);
  Put<MagicTaskRoutine>(table, {168}, DrawMagic168);
  Put<MagicTaskRoutine>(table, {177}, DrawMagic177);
  Put<MagicTaskRoutine>(table, {178, 179, 180}, DrawMagic178);
  Put<MagicTaskRoutine>(table, {181}, DrawMagic181);
  Put<MagicTaskRoutine>(table, {186}, DrawMagic186);
  return table;
}

}  // namespace

bool IsNoMagicId(int32_t magic) {
  return NoMagic(magic);
}

bool StartMagicNone(BattleChar& /*caster*/, int32_t /*target*/, int32_t /*magic*/) {
  return false;
}

constinit std::array<MagicCastRoutine, kMagicCount> MagicCastTable = BuildCastTable();
constinit std::array<MagicTaskRoutine, kMagicCount> MagicUpdateTable = BuildUpdateTable();
constinit std::array<MagicTaskRoutine, kMagicCount> MagicDrawTable = BuildDrawTable();

}  // namespace zr3
