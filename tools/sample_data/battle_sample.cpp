#include "tools/sample_data/battle_sample.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/battle_data_builder.h"
#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/script_assembler.h"
#include "tools/sprite_builder.h"
#include "tools/start_up_archive.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::SpriteBankData;
using tools::SpritePatternData;

constexpr uint8_t kClear = 16;
// The meadow's block on the world grid (town.cpp).
constexpr uint16_t kMeadowBlockX = 41, kMeadowBlockY = 17;

// The monsters' sprites: one chip entry into bank units 400.., one pattern entry into pattern
// slots 224..; the slime's tiles and patterns first, then the bat's.
constexpr uint16_t kMonsterChips = 0x2310;
constexpr uint16_t kMonsterPatterns = 0x2311;
constexpr uint16_t kMonsterBank = 400;
constexpr uint16_t kMonsterBankUnits = 10;
constexpr uint16_t kMonsterPatternSlot = 224;
constexpr uint16_t kMonsterPatternSlots = 16;
constexpr int kPatternsPerMonster = 32;
constexpr int kTilesPerFigure = 6;  // 2 x 3
constexpr int kPoses = 3;
constexpr int kTilesPerMonster = 4 * kPoses * kTilesPerFigure;
constexpr int kFallenPattern = 20;

// The common magic sets (entries the battle loads by number), with their 16 colours.
constexpr int32_t kMagicChipsA = 0x4012, kMagicPatternsA = 0x401A;
constexpr int32_t kMagicChipsB = 0x4013, kMagicPatternsB = 0x401B;
constexpr int kMagicUnits = 32;
constexpr int kMagicPatterns = 128;
constexpr uint8_t kSparkle = 96, kSparkleLight = 97, kSparkleWhite = 98;

constexpr uint16_t kFaceUp = 1;
constexpr uint16_t kHiddenWithShadow = 0x81;

// A slime: a drop of jelly that squats and stretches with the pose.
Canvas Slime(int facing, int pose) {
  Canvas c(32, 48, kClear);
  const int squash = pose == 1 ? 2 : pose == 2 ? -2 : 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = (x + 0.5 - 16) / (13 + squash), dy = (y + 0.5 - 36) / (11 - squash);
      if (dy < 0 ? dx * dx + dy * dy * 0.6 <= 1 : dx * dx + dy * dy <= 1) c.Set(x, y, kSlime);
    }
  }
  c.Outline(kSlime, kClear, kSlimeDark);
  c.FillRect(10, 28 - squash, 4, 3, kSlimeLight);
  if (facing != kFaceUp) {
    const int shift = facing == 0 ? -3 : facing == 2 ? 3 : 0;
    c.FillRect(11 + shift, 34, 3, 4, kMonsterEye);
    c.FillRect(18 + shift, 34, 3, 4, kMonsterEye);
  }
  return c;
}

// A bat: a round body between two wings that beat with the pose.
Canvas Bat(int facing, int pose) {
  Canvas c(32, 48, kClear);
  const double lift = pose == 1 ? -5 : pose == 2 ? 5 : 0;
  c.FillPolygon({{2, 24 + lift}, {12, 28}, {12, 36}, {4, 32 + lift}}, kBatWing);
  c.FillPolygon({{30, 24 + lift}, {20, 28}, {20, 36}, {28, 32 + lift}}, kBatWing);
  c.Disc(16, 32, 6, kBat);
  c.Outline(kBat, kClear, kBatDark);
  if (facing != kFaceUp) {
    c.FillRect(13, 30, 2, 2, kMonsterEye);
    c.FillRect(18, 30, 2, 2, kMonsterEye);
  }
  return c;
}

// The fallen monsters, two tiles wide and one high, lying where they stood: the slime run flat
// with its eyes shut, the bat on its back with its wings spread on the grass.
Canvas FallenSlime() {
  Canvas c(32, 16, kClear);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = (x + 0.5 - 16) / 14, dy = (y + 0.5 - 12) / 3.5;
      if (dx * dx + dy * dy <= 1) c.Set(x, y, kSlime);
    }
  }
  c.Outline(kSlime, kClear, kSlimeDark);
  c.FillRect(11, 11, 3, 1, kSlimeDark);
  c.FillRect(18, 11, 3, 1, kSlimeDark);
  return c;
}

Canvas FallenBat() {
  Canvas c(32, 16, kClear);
  c.FillPolygon({{2, 13}, {12, 9}, {12, 14}}, kBatWing);
  c.FillPolygon({{30, 13}, {20, 9}, {20, 14}}, kBatWing);
  c.Disc(16, 11, 4, kBat);
  c.Outline(kBat, kClear, kBatDark);
  return c;
}

void PutMonster(SpriteBankData& bank, int first_tile, Canvas (*draw)(int, int)) {
  int tile = first_tile;
  for (int facing = 0; facing < 4; ++facing) {
    for (int pose = 0; pose < kPoses; ++pose) {
      const Canvas figure = draw(facing, pose);
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
          bank.SetChip(tile++, ChipOf(figure, 16 * column, 16 * row));
        }
      }
    }
  }
}

// Pattern 4 p + facing: the walk's phases 0 and 2 rest, 1 and 3 move; the poses past the walk
// repeat it, except patterns 20 to 23, the pose of a fallen participant (after a hop and at the
// end of its collapse), which show the monster lying.
void AddMonsterPatterns(std::vector<SpritePatternData>& patterns, int first_tile,
                        int fallen_tile) {
  static constexpr int kPoseByPhase[4] = {0, 1, 0, 2};
  for (int p = 0; p < kPatternsPerMonster; ++p) {
    const int facing = p & 3;
    const int pose = kPoseByPhase[(p >> 2) & 3];
    SpritePatternData pattern;
    if (p >= kFallenPattern && p < kFallenPattern + 4) {
      pattern.Fill(2, 1, static_cast<uint16_t>(fallen_tile));
    } else {
      pattern.Fill(2, 3,
                   static_cast<uint16_t>(first_tile + (facing * kPoses + pose) * kTilesPerFigure));
    }
    patterns.push_back(pattern);
  }
}

void AddMonsterSprites(std::map<int32_t, Bytes>& entries) {
  SpriteBankData bank(kMonsterBankUnits);
  PutMonster(bank, 0, Slime);
  PutMonster(bank, kTilesPerMonster, Bat);
  const int fallen_slime = 2 * kTilesPerMonster, fallen_bat = fallen_slime + 2;
  for (auto [tile, figure] : {std::pair{fallen_slime, FallenSlime()}, {fallen_bat, FallenBat()}}) {
    bank.SetChip(tile, ChipOf(figure, 0, 0));
    bank.SetChip(tile + 1, ChipOf(figure, 16, 0));
  }
  std::vector<SpritePatternData> patterns;
  AddMonsterPatterns(patterns, 0, fallen_slime);
  AddMonsterPatterns(patterns, kTilesPerMonster, fallen_bat);
  entries[kMonsterChips] = bank.Stored();
  entries[kMonsterPatterns] = tools::SpritePatternsStored(patterns);
}

// Set A's patterns 0-3: a sparkle that grows and fades, two tiles wide and three high, which the
// monsters' entrance shows; set B is empty.
void AddMagicSets(std::map<int32_t, Bytes>& entries) {
  SpriteBankData a(kMagicUnits, true), b(kMagicUnits, true);
  for (SpriteBankData* set : {&a, &b}) {
    set->SetColour(0, 120, 200, 255);
    set->SetColour(1, 190, 235, 255);
    set->SetColour(2, 255, 255, 255);
  }
  std::vector<SpritePatternData> patterns;
  for (int step = 0; step < 4; ++step) {
    Canvas c(32, 48, kClear);
    const int r = 4 + 3 * step;
    for (int k = 0; k < 8; ++k) {
      const double angle = k * 3.14159265 / 4;
      const int x = 16 + static_cast<int>(std::lround(r * std::cos(angle)));
      const int y = 32 + static_cast<int>(std::lround(r * std::sin(angle) * 0.8));
      c.Disc(x, y, step < 3 ? 2 : 1, k % 2 == 0 ? kSparkleLight : kSparkle);
    }
    c.Disc(16, 32, 3 - step / 2, kSparkleWhite);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 2; ++column) {
        a.SetChip(step * kTilesPerFigure + row * 2 + column, ChipOf(c, 16 * column, 16 * row));
      }
    }
    SpritePatternData pattern;
    pattern.Fill(2, 3, static_cast<uint16_t>(step * kTilesPerFigure));
    patterns.push_back(pattern);
  }
  patterns.resize(kMagicPatterns);
  entries[kMagicChipsA] = a.Stored();
  entries[kMagicPatternsA] = tools::SpritePatternsStored(patterns);
  entries[kMagicChipsB] = b.Stored();
  entries[kMagicPatternsB] =
      tools::SpritePatternsStored(std::vector<SpritePatternData>(kMagicPatterns));
}

tools::NpcPlacement MonsterBody(int x, int y, int first_pattern) {
  return {.block_x = kMeadowBlockX,
          .block_y = kMeadowBlockY,
          .cell_x = static_cast<uint16_t>(x),
          .cell_y = static_cast<uint16_t>(y),
          .sprite_base = static_cast<uint16_t>(kMonsterPatternSlot * 4 + first_pattern),
          .pattern = kFaceUp,
          .tile_bank = kMonsterBank,
          .flags = kHiddenWithShadow};
}

tools::MonsterRecord SlimeRecord() {
  return {.hp = 10,
          .max_hp = 10,
          .name_index = 0,
          .level = 1,
          .attack = 2,
          .defence = 1,
          .luck = 1,
          .speed = 3,
          .monster_id = 1,
          .body_height = 3,
          .experience = 20,
          .reward_r = 5};
}

// The bat's move: the double strike, one blow with twice its magic power as attack.
tools::MonsterRecord BatRecord() {
  return {.hp = 12,
          .max_hp = 12,
          .name_index = 1,
          .level = 2,
          .attack = 3,
          .defence = 1,
          .luck = 2,
          .speed = 5,
          .magic_power = 2,
          .monster_id = 2,
          .body_height = 3,
          .experience = 30,
          .moves = {kBatMove},
          .reward_r = 8};
}

void PutWord(Bytes& block, size_t at, size_t value) {
  block[at] = static_cast<uint8_t>(value);
  block[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Where the monsters of a crowded battle stand: free cells of the meadow, off the pond and the
// fence.
std::vector<std::pair<int, int>> CrowdPlaces(int monsters) {
  std::vector<std::pair<int, int>> places;
  for (int y : {16, 18, 21}) {
    for (int x = 4; x <= 32 && static_cast<int>(places.size()) < monsters; x += 4) {
      if (y == 16 && x > 24) break;
      places.emplace_back(x, y);
    }
  }
  return places;
}

// The set-up script puts each monster's body on the meadow (hidden until it enters), makes it
// from its record and names its kind for the appearance message. The position record's sprite
// lists are put behind the block, and their offsets into the record. A crowd of n monsters
// (slimes and bats in turn) stands in for the two when n is above 0.
Bytes BattleBlock(int crowd) {
  tools::BattleDataBuilder b(kBattleTrack,
                             {{.field_x = kBattleFieldX,
                               .field_y = kBattleFieldY,
                               .drop_item = kSampleDrop,
                               .drop_chance = 100}},
                             {"スライム", "コウモリ"});
  const tools::Label slime = b.Monster(SlimeRecord());
  const tools::Label bat = b.Monster(BatRecord());
  std::vector<std::pair<int, int>> places = {{kSlimeX, kSlimeY}, {kBatX, kBatY}};
  if (crowd > 0) places = CrowdPlaces(std::min(crowd, kMostCrowd));
  std::vector<tools::Label> bodies;
  for (size_t i = 0; i < places.size(); ++i) {
    const int first_pattern = i % 2 == 0 ? 0 : kPatternsPerMonster;
    bodies.push_back(b.Object(MonsterBody(places[i].first, places[i].second, first_pattern)));
  }
  const tools::Label names[] = {b.Text("スライム"), b.Text("コウモリ")};
  b.StartSetupScript();
  tools::ScriptAssembler& as = b.Script();
  for (size_t i = 0; i < bodies.size(); ++i) {
    as.Op("SetBattleObject", {bodies[i]});
    as.Op("SetBattleActor", {static_cast<int64_t>(6 + i), i % 2 == 0 ? slime : bat, 0});
    if (i < 2) as.Op("AddEnemyName", {names[i]});
  }
  as.End();
  Bytes block = b.Finish();
  constexpr size_t kChipBanksWord = 0x0A + 8, kChipSetsWord = 0x0A + 10;
  PutWord(block, kChipBanksWord, block.size());
  for (uint16_t v : {kMonsterBank, kMonsterBankUnits, kMonsterChips, uint16_t{0xFFFF}}) {
    block.push_back(static_cast<uint8_t>(v));
    block.push_back(static_cast<uint8_t>(v >> 8));
  }
  PutWord(block, kChipSetsWord, block.size());
  for (uint16_t v :
       {kMonsterPatternSlot, kMonsterPatternSlots, kMonsterPatterns, uint16_t{0xFFFF}}) {
    block.push_back(static_cast<uint8_t>(v));
    block.push_back(static_cast<uint8_t>(v >> 8));
  }
  return block;
}

}  // namespace

std::map<int32_t, Bytes> BattleEntries(int crowd) {
  std::map<int32_t, Bytes> entries;
  AddMonsterSprites(entries);
  AddMagicSets(entries);
  entries[kSampleBattle] = tools::StreamEntry(BattleBlock(crowd));
  return entries;
}

}  // namespace zr3::sample
