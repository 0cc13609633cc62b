// Writes the seed corpus of the battle data block's fuzz target, <dir>/battle_data/, with the
// fixture builder. Its output is kept in fuzz/corpus/; run it again when the format changes:
//   build-fuzz/fuzz/zr3_fuzz_battle_data_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/battle_data_builder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using zr3::tools::BattleDataBuilder;
using zr3::tools::Label;

// Builds two inputs, one using many features of the block and one close to the least, and writes
// each to its own file. FullBlock and SmallBlock add the records to a builder first, because the
// script operations refer to them by the labels it returns. Input then puts five bytes in front of
// the finished block, and main stops writing at the first failure.
zr3::tools::MonsterRecord Monster(uint16_t id, uint8_t size_class) {
  zr3::tools::MonsterRecord m;
  m.hp = m.max_hp = 80;
  m.mp = m.max_mp = 12;
  m.level = 5;
  m.attack = 20;
  m.speed = 9;
  m.kind = 0x1001;
  m.monster_id = id;
  m.size_class = size_class;
  m.body_height = 3;
  m.element_class = 2;
  m.experience = 30;
  m.moves[0] = 160;
  m.reward_r = 15;
  return m;
}

// Input: position index, random state, block.
Bytes Input(uint8_t position, const Bytes& block) {
  // The block begins at offset 5. Read low byte first, the four bytes after the position are
  // 0x3039, or 12345.
  Bytes input = {position, 0x39, 0x30, 0, 0};
  input.insert(input.end(), block.begin(), block.end());
  return input;
}

// The numbers 6 and 7 given to SetBattleActor come back in the SetActorMode operations. The event
// script is started and ended at once, so it holds no operation of its own.
Bytes FullBlock() {
  BattleDataBuilder b(7, {{3, 4, 300, 25, {}, {}}, {10, 2, 0, 0, {}, {}}}, {"スライム", "Golem"});
  const Label slime = b.Monster(Monster(1, 2));
  const Label golem = b.Monster(Monster(2, 9));
  const Label object = b.Object({.block_x = 1, .cell_x = 5, .cell_y = 6, .pattern = 2});
  const Label name = b.Text("スライム");
  b.StartSetupScript();
  auto& s = b.Script();
  s.Op("SetBattleActor", {6, slime, 0});
  s.Op("SetBattleActor", {7, golem, 0});
  s.Op("AddEnemyName", {name});
  s.Op("SetBattleObject", {object});
  s.Op("SetSpecialActor", {14, 1, 0x0100});
  s.Op("CopyBattleObject", {20});
  s.Op("SetObjectField", {7, 0x59});
  s.Op("SetActorMode", {6, 0, 0x400});
  s.Op("SetActorMode", {7, 2, 4});
  s.Op("SetActorMode", {6, 2, 3});
  s.Op("Skip3", {1, 2, 3});
  s.Op("SetScriptedBattle", {4});
  s.End();
  b.StartEventScript();
  s.End();
  return b.Finish();
}

// Unlike FullBlock it passes no names and adds no text, object or event script.
Bytes SmallBlock() {
  BattleDataBuilder b(1, {{}}, {});
  const Label m = b.Monster(Monster(3, 0));
  b.StartSetupScript();
  b.Script().Op("SetBattleActor", {6, m, 0});
  b.Script().End();
  return b.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "battle_data";
  fs::create_directories(dir);
  // A failed first write skips the second, and the exit code is then 1.
  bool ok = zr3::tools::WriteFileBytes((dir / "full").string(), Input(1, FullBlock()));
  ok = ok && zr3::tools::WriteFileBytes((dir / "small").string(), Input(0, SmallBlock()));
  if (!ok) std::fprintf(stderr, "could not write the seeds into %s\n", dir.string().c_str());
  return ok ? 0 : 1;
}
