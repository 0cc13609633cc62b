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

// Both the cast and the update builder read this list, so an id is marked as having no magic in
// one place. An id that gains a routine must also leave the list, or IsNoMagicId would go on
// answering true for it.
constexpr int32_t kNoMagicIds[] = {0,   3,   15,  63,  66,  75,  93,  94,  96,  101, 102, 103,
                                   112, 118, 119, 121, 124, 126, 141, 147, 155, 198, 199};
// These ids share StartMagic055 as their cast routine but part ways in the update table: 55, 111
// and 115 each have their own update routine, and the other nine run UpdateMagic114.
constexpr int32_t kTaskOnlyIds[] = {55, 111, 114, 115, 120, 125, 127, 130, 135, 140, 142, 153};

// Says once per id and kind that a routine is not built yet.
void SayStandIn(std::bitset<kMagicCount>& said, int32_t magic, const char* kind, const char* what) {
  // The range test must come first, since bitset::test throws for a position outside the set. An
  // id out of range is dropped without a message.
  if (magic < 0 || magic >= kMagicCount || said.test(static_cast<size_t>(magic))) return;
  said.set(static_cast<size_t>(magic));
  std::fprintf(stderr, "zr3: the %s routine of magic %d is not built yet; %s\n", kind,
               static_cast<int>(magic), what);
}

// Returns false, as StartMagicNone does, but stays a function of its own so that CastStandsIn can
// tell an unbuilt routine from an id without magic by its address.
bool CastStandIn(BattleChar& /*caster*/, int32_t /*target*/, int32_t magic) {
  // The set is static so that it outlives the call, and separate from the one in UpdateStandIn, so
  // the same id can be reported once for its cast and once for its update.
  static std::bitset<kMagicCount> said;
  SayStandIn(said, magic, "cast", "nothing is cast");
  return false;
}

void UpdateStandIn(MagicEffectTask& task) {
  static std::bitset<kMagicCount> said;
  SayStandIn(said, task.magic_id, "update", "the effect ends at once");
  // Runs on each call, including those where the message is held back because the id was already
  // reported.
  EndMagicEffect(task);
}

// A plain search, usable at compile time by the builders and at run time by IsNoMagicId. An id
// outside the table is not in the list either and gives false.
constexpr bool NoMagic(int32_t magic) {
  return std::find(std::begin(kNoMagicIds), std::end(kNoMagicIds), magic) != std::end(kNoMagicIds);
}

// Writes one routine to several ids, replacing whatever was there, so it has to run after the
// defaults are filled in. Because the tables are built at compile time, an id outside the array
// stops the build instead of writing past its end.
template <class Routine>
constexpr void Put(std::array<Routine, kMagicCount>& table, std::initializer_list<int32_t> ids,
                   Routine routine) {
  for (int32_t id : ids) table[static_cast<size_t>(id)] = routine;
}

// Together with kTaskOnlyIds, the lists here name each id from 0 to 199 that kNoMagicIds leaves
// out. No id is named twice, so the order of the Put calls is free; if one were repeated, the
// later call would win.
constexpr std::array<MagicCastRoutine, kMagicCount> BuildCastTable() {
  std::array<MagicCastRoutine, kMagicCount> table{};
  for (int32_t id = 0; id < kMagicCount; ++id) {
    // Gives each id a callable entry before the real routines go in, so an id forgotten below
    // reports itself and is not left as a null pointer.
    table[static_cast<size_t>(id)] = NoMagic(id) ? StartMagicNone : CastStandIn;
  }
  Put<MagicCastRoutine>(table, {1, 81}, StartMagic001);
  for (int32_t id : kTaskOnlyIds) table[static_cast<size_t>(id)] = StartMagic055;
  Put<MagicCastRoutine>(table, {77}, StartMagic077);
  Put<MagicCastRoutine>(table, {13}, StartMagic013);
  Put<MagicCastRoutine>(table, {14}, StartMagic014);
  Put<MagicCastRoutine>(table, {16}, StartMagic016);
  // The two ids start alike but are updated by different routines, UpdateMagic017 and
  // UpdateMagic020. A shared cast routine therefore does not imply a shared update.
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
  Put<MagicCastRoutine>(table, {2}, StartMagic002);
  Put<MagicCastRoutine>(table, {4}, StartMagic004);
  Put<MagicCastRoutine>(table, {5, 82}, StartMagic005);
  Put<MagicCastRoutine>(table, {6}, StartMagic006);
  Put<MagicCastRoutine>(table, {7}, StartMagic007);
  Put<MagicCastRoutine>(table, {8}, StartMagic008);
  Put<MagicCastRoutine>(table, {9, 11, 83}, StartMagic009);
  Put<MagicCastRoutine>(table, {10}, StartMagic010);
  Put<MagicCastRoutine>(table, {12}, StartMagic012);
  Put<MagicCastRoutine>(table, {57}, StartMagic057);
  Put<MagicCastRoutine>(table, {58}, StartMagic058);
  Put<MagicCastRoutine>(table, {59}, StartMagic059);
  Put<MagicCastRoutine>(table, {60}, StartMagic060);
  Put<MagicCastRoutine>(table, {76}, StartMagic076);
  Put<MagicCastRoutine>(table, {148}, StartMagic148);
  Put<MagicCastRoutine>(table, {149}, StartMagic149);
  Put<MagicCastRoutine>(table, {113}, StartMagic113);
  Put<MagicCastRoutine>(table, {116, 143}, StartMagic116);
  Put<MagicCastRoutine>(table, {117}, StartMagic117);
  Put<MagicCastRoutine>(table, {122}, StartMagic122);
  Put<MagicCastRoutine>(table, {123}, StartMagic123);
  Put<MagicCastRoutine>(table, {128}, StartMagic128);
  Put<MagicCastRoutine>(table, {131}, StartMagic131);
  Put<MagicCastRoutine>(table, {144}, StartMagic144);
  Put<MagicCastRoutine>(table, {154}, StartMagic154);
  Put<MagicCastRoutine>(table, {159}, StartMagic159);
  Put<MagicCastRoutine>(table, {160}, StartMagic160);
  Put<MagicCastRoutine>(table, {161, 165}, StartMagic161);
  Put<MagicCastRoutine>(table, {162}, StartMagic162);
  Put<MagicCastRoutine>(table, {163}, StartMagic163);
  Put<MagicCastRoutine>(table, {164, 188, 189}, StartMagic164);
  // Only the start is shared: 78 and 79 have separate update routines, and of the two just 78 has
  // a drawing routine.
  Put<MagicCastRoutine>(table, {78, 79}, StartMagic078);
  Put<MagicCastRoutine>(table, {166}, StartMagic166);
  Put<MagicCastRoutine>(table, {167}, StartMagic167);
  Put<MagicCastRoutine>(table, {168}, StartMagic168);
  Put<MagicCastRoutine>(table, {169}, StartMagic169);
  Put<MagicCastRoutine>(table, {171}, StartMagic171);
  Put<MagicCastRoutine>(table, {172}, StartMagic172);
  Put<MagicCastRoutine>(table, {173}, StartMagic173);
  Put<MagicCastRoutine>(table, {174}, StartMagic174);
  Put<MagicCastRoutine>(table, {175}, StartMagic175);
  Put<MagicCastRoutine>(table, {176}, StartMagic176);
  Put<MagicCastRoutine>(table, {177}, StartMagic177);
  Put<MagicCastRoutine>(table, {178, 179, 180}, StartMagic178);
  Put<MagicCastRoutine>(table, {186}, StartMagic186);
  Put<MagicCastRoutine>(table, {170}, StartMagic170);
  Put<MagicCastRoutine>(table, {181}, StartMagic181);
  Put<MagicCastRoutine>(table, {184}, StartMagic184);
  Put<MagicCastRoutine>(table, {185}, StartMagic185);
  Put<MagicCastRoutine>(table, {187}, StartMagic187);
  Put<MagicCastRoutine>(table, {196}, StartMagic196);
  Put<MagicCastRoutine>(table, {197}, StartMagic197);
  Put<MagicCastRoutine>(table, {61, 195}, StartMagic061);
  Put<MagicCastRoutine>(table, {62}, StartMagic062);
  Put<MagicCastRoutine>(table, {64}, StartMagic064);
  Put<MagicCastRoutine>(table, {65, 193}, StartMagic065);
  Put<MagicCastRoutine>(table, {67}, StartMagic067);
  Put<MagicCastRoutine>(table, {68, 183, 194}, StartMagic068);
  Put<MagicCastRoutine>(table, {69}, StartMagic069);
  Put<MagicCastRoutine>(table, {70, 191}, StartMagic070);
  Put<MagicCastRoutine>(table, {71}, StartMagic071);
  Put<MagicCastRoutine>(table, {72, 192}, StartMagic072);
  Put<MagicCastRoutine>(table, {73, 182, 190}, StartMagic073);
  Put<MagicCastRoutine>(table, {74}, StartMagic074);
  Put<MagicCastRoutine>(table, {25, 26, 27, 28, 29, 30}, StartMagic025);
  // This group is wider than its counterpart in the update table, where 43, 156, 157 and 158 go to
  // UpdateMagic043 and the others to UpdateMagic031.
  Put<MagicCastRoutine>(
      table, {31, 32, 34, 43, 87, 88, 129, 133, 136, 150, 151, 152, 156, 157, 158}, StartMagic031);
  Put<MagicCastRoutine>(table, {33, 89, 132}, StartMagic033);
  Put<MagicCastRoutine>(table, {35, 36, 37, 92, 138, 139}, StartMagic035);
  Put<MagicCastRoutine>(table, {38, 39, 40, 41, 42, 90, 91, 134, 137}, StartMagic038);
  // Id 53 starts with this group but is updated by UpdateMagic053.
  Put<MagicCastRoutine>(table, {44, 45, 46, 47, 48, 49, 50, 53, 54, 56, 95, 97, 98}, StartMagic044);
  Put<MagicCastRoutine>(table, {51}, StartMagic051);
  Put<MagicCastRoutine>(table, {52}, StartMagic052);
  Put<MagicCastRoutine>(table, {80}, StartMagic080);
  Put<MagicCastRoutine>(table, {99}, StartMagic099);
  Put<MagicCastRoutine>(table, {100}, StartMagic100);
  // Id 108 starts like the other three but is updated by UpdateMagic108.
  Put<MagicCastRoutine>(table, {104, 105, 106, 108}, StartMagic104);
  Put<MagicCastRoutine>(table, {107}, StartMagic107);
  Put<MagicCastRoutine>(table, {109}, StartMagic109);
  Put<MagicCastRoutine>(table, {110}, StartMagic110);
  Put<MagicCastRoutine>(table, {145, 146}, StartMagic145);
  return table;
}

// Covers the same ids as the cast table but groups some of them differently, so moving an id in
// one table does not move it in the other. The two entries of an id need to be checked as a pair.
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
  Put<MagicTaskRoutine>(table, {2}, UpdateMagic002);
  Put<MagicTaskRoutine>(table, {4}, UpdateMagic004);
  Put<MagicTaskRoutine>(table, {5, 82}, UpdateMagic005);
  Put<MagicTaskRoutine>(table, {6}, UpdateMagic006);
  Put<MagicTaskRoutine>(table, {7}, UpdateMagic007);
  Put<MagicTaskRoutine>(table, {8}, UpdateMagic008);
  Put<MagicTaskRoutine>(table, {9, 11, 83}, UpdateMagic009);
  Put<MagicTaskRoutine>(table, {10}, UpdateMagic010);
  Put<MagicTaskRoutine>(table, {12}, UpdateMagic012);
  Put<MagicTaskRoutine>(table, {57}, UpdateMagic057);
  Put<MagicTaskRoutine>(table, {58}, UpdateMagic058);
  Put<MagicTaskRoutine>(table, {59}, UpdateMagic059);
  Put<MagicTaskRoutine>(table, {60}, UpdateMagic060);
  Put<MagicTaskRoutine>(table, {76}, UpdateMagic076);
  Put<MagicTaskRoutine>(table, {148}, UpdateMagic148);
  Put<MagicTaskRoutine>(table, {149}, UpdateMagic149);
  Put<MagicTaskRoutine>(table, {111}, UpdateMagic111);
  Put<MagicTaskRoutine>(table, {113}, UpdateMagic113);
  // Nine of the kTaskOnlyIds meet here: cast through StartMagic055, they share this update as
  // well.
  Put<MagicTaskRoutine>(table, {114, 120, 125, 127, 130, 135, 140, 142, 153}, UpdateMagic114);
  Put<MagicTaskRoutine>(table, {115}, UpdateMagic115);
  Put<MagicTaskRoutine>(table, {116, 143}, UpdateMagic116);
  Put<MagicTaskRoutine>(table, {117}, UpdateMagic117);
  Put<MagicTaskRoutine>(table, {122}, UpdateMagic122);
  Put<MagicTaskRoutine>(table, {123}, UpdateMagic123);
  Put<MagicTaskRoutine>(table, {128}, UpdateMagic128);
  Put<MagicTaskRoutine>(table, {131}, UpdateMagic131);
  Put<MagicTaskRoutine>(table, {144}, UpdateMagic144);
  Put<MagicTaskRoutine>(table, {154}, UpdateMagic154);
  Put<MagicTaskRoutine>(table, {159}, UpdateMagic159);
  Put<MagicTaskRoutine>(table, {160}, UpdateMagic160);
  Put<MagicTaskRoutine>(table, {161, 165}, UpdateMagic161);
  Put<MagicTaskRoutine>(table, {162}, UpdateMagic162);
  Put<MagicTaskRoutine>(table, {163}, UpdateMagic163);
  Put<MagicTaskRoutine>(table, {164, 188, 189}, UpdateMagic164);
  Put<MagicTaskRoutine>(table, {78}, UpdateMagic078);
  Put<MagicTaskRoutine>(table, {166}, UpdateMagic166);
  Put<MagicTaskRoutine>(table, {167}, UpdateMagic167);
  Put<MagicTaskRoutine>(table, {168}, UpdateMagic168);
  Put<MagicTaskRoutine>(table, {169}, UpdateMagic169);
  Put<MagicTaskRoutine>(table, {171}, UpdateMagic171);
  Put<MagicTaskRoutine>(table, {172}, UpdateMagic172);
  Put<MagicTaskRoutine>(table, {173}, UpdateMagic173);
  Put<MagicTaskRoutine>(table, {174}, UpdateMagic174);
  Put<MagicTaskRoutine>(table, {175}, UpdateMagic175);
  Put<MagicTaskRoutine>(table, {176}, UpdateMagic176);
  Put<MagicTaskRoutine>(table, {177}, UpdateMagic177);
  Put<MagicTaskRoutine>(table, {178, 179, 180}, UpdateMagic178);
  Put<MagicTaskRoutine>(table, {186}, UpdateMagic186);
  Put<MagicTaskRoutine>(table, {79}, UpdateMagic079);
  Put<MagicTaskRoutine>(table, {170}, UpdateMagic170);
  Put<MagicTaskRoutine>(table, {181}, UpdateMagic181);
  Put<MagicTaskRoutine>(table, {184}, UpdateMagic184);
  Put<MagicTaskRoutine>(table, {185}, UpdateMagic185);
  Put<MagicTaskRoutine>(table, {187}, UpdateMagic187);
  Put<MagicTaskRoutine>(table, {196}, UpdateMagic196);
  Put<MagicTaskRoutine>(table, {197}, UpdateMagic197);
  Put<MagicTaskRoutine>(table, {61, 195}, UpdateMagic061);
  Put<MagicTaskRoutine>(table, {62}, UpdateMagic062);
  Put<MagicTaskRoutine>(table, {64}, UpdateMagic064);
  Put<MagicTaskRoutine>(table, {65, 193}, UpdateMagic065);
  Put<MagicTaskRoutine>(table, {67}, UpdateMagic067);
  Put<MagicTaskRoutine>(table, {68, 183, 194}, UpdateMagic068);
  Put<MagicTaskRoutine>(table, {69}, UpdateMagic069);
  Put<MagicTaskRoutine>(table, {70, 191}, UpdateMagic070);
  Put<MagicTaskRoutine>(table, {71}, UpdateMagic071);
  Put<MagicTaskRoutine>(table, {72, 192}, UpdateMagic072);
  Put<MagicTaskRoutine>(table, {73, 182, 190}, UpdateMagic073);
  Put<MagicTaskRoutine>(table, {74}, UpdateMagic074);
  Put<MagicTaskRoutine>(table, {25, 26, 27, 28, 29, 30}, UpdateMagic025);
  Put<MagicTaskRoutine>(table, {31, 32, 34, 87, 88, 129, 133, 136, 150, 151, 152}, UpdateMagic031);
  // Split off from the StartMagic031 group. Id 43, for example, is cast by StartMagic031 and then
  // updated here.
  Put<MagicTaskRoutine>(table, {43, 156, 157, 158}, UpdateMagic043);
  Put<MagicTaskRoutine>(table, {33, 89, 132}, UpdateMagic033);
  Put<MagicTaskRoutine>(table, {35, 36, 37, 92, 138, 139}, UpdateMagic035);
  Put<MagicTaskRoutine>(table, {38, 39, 40, 41, 42, 90, 91, 134, 137}, UpdateMagic038);
  Put<MagicTaskRoutine>(table, {44, 45, 46, 47, 48, 49, 50, 54, 56, 95, 97, 98}, UpdateMagic044);
  Put<MagicTaskRoutine>(table, {53}, UpdateMagic053);
  Put<MagicTaskRoutine>(table, {51}, UpdateMagic051);
  Put<MagicTaskRoutine>(table, {52}, UpdateMagic052);
  Put<MagicTaskRoutine>(table, {55}, UpdateMagic055);
  Put<MagicTaskRoutine>(table, {80}, UpdateMagic080);
  Put<MagicTaskRoutine>(table, {99}, UpdateMagic099);
  Put<MagicTaskRoutine>(table, {100}, UpdateMagic100);
  Put<MagicTaskRoutine>(table, {104, 105, 106}, UpdateMagic104);
  Put<MagicTaskRoutine>(table, {107}, UpdateMagic107);
  Put<MagicTaskRoutine>(table, {108}, UpdateMagic108);
  Put<MagicTaskRoutine>(table, {109}, UpdateMagic109);
  Put<MagicTaskRoutine>(table, {110}, UpdateMagic110);
  Put<MagicTaskRoutine>(table, {145, 146}, UpdateMagic145);
  return table;
}

constexpr std::array<MagicTaskRoutine, kMagicCount> BuildDrawTable() {
  std::array<MagicTaskRoutine, kMagicCount> table{};
  // Needed before the Put calls, because a value-initialized array holds null pointers and the ids
  // not named below would keep them.
  table.fill(NullHandler);
  Put<MagicTaskRoutine>(table, {2}, DrawMagic002);
  Put<MagicTaskRoutine>(table, {6}, DrawMagic006);
  // The two ids share a drawing routine although their cast and update routines are separate, so a
  // change to DrawMagic010 has to suit the tasks of both.
  Put<MagicTaskRoutine>(table, {10, 12}, DrawMagic010);
  Put<MagicTaskRoutine>(table, {14}, DrawMagic014);
  Put<MagicTaskRoutine>(table, {18}, DrawMagic018);
  Put<MagicTaskRoutine>(table, {22}, DrawMagic022);
  // These six ids share one routine in each of the three tables.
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

// False does not prove that the id is a valid magic: -1 or 200 is not in the list and gives false
// too.
bool IsNoMagicId(int32_t magic) {
  return NoMagic(magic);
}

// Compares the address now in the table, so the answer follows a routine put there at run time.
// The range test comes first and keeps the index inside the array; an id outside it gives false.
bool CastStandsIn(int32_t magic) {
  return magic >= 0 && magic < kMagicCount &&
         MagicCastTable[static_cast<size_t>(magic)] == CastStandIn;
}

// Reads the update table alone. An id may have a real cast routine and still answer true here, so
// both queries are needed to know whether a magic is complete.
bool UpdateStandsIn(int32_t magic) {
  return magic >= 0 && magic < kMagicCount &&
         MagicUpdateTable[static_cast<size_t>(magic)] == UpdateStandIn;
}

// Kept outside the unnamed namespace, so it has external linkage and other files can refer to it.
bool StartMagicNone(BattleChar& /*caster*/, int32_t /*target*/, int32_t /*magic*/) {
  return false;
}

// constinit makes the compiler prove that the table is filled before any code runs, so static
// initializers in other files can already use it. It does not make the table const: entries can
// still be replaced.
constinit std::array<MagicCastRoutine, kMagicCount> MagicCastTable = BuildCastTable();
constinit std::array<MagicTaskRoutine, kMagicCount> MagicUpdateTable = BuildUpdateTable();
constinit std::array<MagicTaskRoutine, kMagicCount> MagicDrawTable = BuildDrawTable();

}  // namespace zr3
