#include "tools/sample_data/town.h"

#include <string>
#include <vector>

#include "tools/sample_data/battle_sample.h"
#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sample_data/floor_puzzle.h"
#include "tools/sample_data/game_corner.h"
#include "tools/sample_data/map_changes.h"
#include "tools/sample_data/texts.h"
#include "tools/sample_data/village_services.h"
#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::Cell;
using tools::ChipPixels;
using tools::Label;
using tools::ScriptAssembler;

// Archive entries of the maps.
constexpr uint16_t kVillageScript = 0x0000;  // map 0, where a new game starts
constexpr uint16_t kMeadowScript = 0x0001;   // map 1
constexpr uint16_t kChipSet = 0x1000;
constexpr uint16_t kPatterns = 0x1001;
// The passage back from the elder's story: a map of its own with a chip set of its own.
constexpr uint16_t kStoryReturnScript = 0x0008;  // map 8
constexpr uint16_t kStoryReturnMap = 8;
constexpr uint16_t kStoryReturnChips = 0x1008;
constexpr uint16_t kVillageBlock = 0x6000;
constexpr uint16_t kMeadowBlock = 0x6001;
constexpr uint16_t kNoBlock = 0xFFFF;
constexpr uint16_t kVillageMusic = 1;

// The village's block on the world grid; the meadow lies below it.
constexpr int kVillageBlockX = 41;
constexpr int kVillageBlockY = 16;

// The maps' sizes in cells; the view is 36 x 22.
constexpr int kVillageW = 44, kVillageH = 28;
constexpr int kMeadowW = 40, kMeadowH = 24;
constexpr int kViewW = 36, kViewH = 22;

// Pattern word facings.
constexpr uint16_t kFaceUp = 1;
constexpr uint16_t kFaceDown = 3;

// Palette entries of the chip set (the figures' own are in field_sprites.h).
enum Colour : uint8_t {
  kVoid = 0,
  kGrassDark = 17,
  kGrass,
  kGrassLight,
  kStoneDark = 20,
  kStone,
  kStoneLight,
  kRoofDark = 23,
  kRoof,
  kRoofLight,
  kWall = 26,
  kTimber,
  kGlass,
  kDoorWood,
  kLeafDark = 30,
  kLeaf,
  kLeafLight,
  kBark,
  kMeadowDark = 34,
  kMeadow,
  kMeadowLight,
  kYellowFlower = 37,
  kPinkFlower,
  kWhiteFlower,
  kWaterDeep = 40,
  kWaterLight,
  kFenceWood = 42,
  kFenceDark,
};

void SetColours(tools::ChipSetData& set) {
  const ColourEntry colours[] = {
      {kGrassDark, 52, 120, 44},    {kGrass, 76, 152, 60},         {kGrassLight, 110, 180, 80},
      {kStoneDark, 120, 110, 96},   {kStone, 176, 164, 140},       {kStoneLight, 210, 200, 178},
      {kRoofDark, 120, 36, 30},     {kRoof, 172, 58, 44},          {kRoofLight, 212, 96, 70},
      {kWall, 232, 214, 170},       {kTimber, 110, 72, 40},        {kGlass, 120, 170, 220},
      {kDoorWood, 86, 52, 28},      {kLeafDark, 24, 82, 34},       {kLeaf, 40, 116, 48},
      {kLeafLight, 76, 150, 64},    {kBark, 96, 64, 36},           {kMeadowDark, 128, 168, 52},
      {kMeadow, 158, 196, 72},      {kMeadowLight, 190, 218, 104}, {kYellowFlower, 250, 220, 60},
      {kPinkFlower, 240, 130, 170}, {kWhiteFlower, 250, 250, 240}, {kWaterDeep, 40, 90, 170},
      {kWaterLight, 90, 150, 220},  {kFenceWood, 170, 120, 70},    {kFenceDark, 100, 66, 36},
      {kSlimeDark, 30, 110, 150},   {kSlime, 60, 160, 210},        {kSlimeLight, 180, 230, 250},
      {kBatDark, 50, 30, 60},       {kBat, 100, 60, 120},          {kBatWing, 150, 90, 160},
      {kMonsterEye, 250, 40, 40},
  };
  SetMapColours(set, colours);
}

// ---- chips ----

// Grass of three shades, speckled; each chip number its own speckles.
Canvas Grass(int w, int h, uint8_t dark, uint8_t mid, uint8_t light, uint32_t seed) {
  Canvas c(w, h, mid);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = Hash2(x, y, seed) % 16;
      if (v < 2) c.Set(x, y, dark);
      if (v == 15) c.Set(x, y, light);
    }
  }
  return c;
}

void Flowers(Canvas& c, uint32_t seed) {
  const uint8_t inks[3] = {kYellowFlower, kPinkFlower, kWhiteFlower};
  for (int k = 0; k < 3; ++k) {
    const int x = 2 + static_cast<int>(Hash2(k, 1, seed) % 11);
    const int y = 2 + static_cast<int>(Hash2(k, 2, seed) % 11);
    c.FillRect(x, y, 2, 2, inks[(k + seed) % 3]);
  }
}

Canvas Paving() {
  Canvas c(16, 16, kStone);
  for (int i = 0; i < 16; ++i) {
    c.Set(i, 0, kStoneDark);
    c.Set(i, 8, kStoneDark);
    c.Set(i, 1, kStoneLight);
    c.Set(i, 9, kStoneLight);
  }
  for (int y = 0; y < 16; ++y) c.Set(y < 8 ? 0 : 8, y, kStoneDark);
  return c;
}

Canvas Roof(bool ridge) {
  Canvas c(16, 16, kRoof);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (y % 4 == 3 || (x + (y / 4) * 4) % 8 == 0) c.Set(x, y, kRoofDark);
      if (y % 4 == 0) c.Set(x, y, kRoofLight);
    }
  }
  if (ridge) c.FillRect(0, 0, 16, 5, kRoofDark);
  return c;
}

Canvas Wall(bool window) {
  Canvas c(16, 16, kWall);
  c.FillRect(0, 0, 16, 2, kTimber);
  c.FillRect(0, 0, 1, 16, kTimber);
  if (window) {
    c.FillRect(3, 4, 10, 8, kTimber);
    c.FillRect(4, 5, 8, 6, kGlass);
    c.FillRect(8, 5, 1, 6, kTimber);
  }
  return c;
}

// A door two cells wide.
Canvas Door() {
  Canvas c(32, 16, kWall);
  c.FillRect(0, 0, 32, 2, kTimber);
  c.FillRect(6, 3, 20, 13, kTimber);
  c.FillRect(7, 4, 18, 12, kDoorWood);
  c.FillRect(16, 4, 1, 12, kTimber);
  c.FillRect(13, 10, 2, 2, kYellowFlower);
  c.FillRect(18, 10, 2, 2, kYellowFlower);
  return c;
}

// A tree two cells wide and two high over its ground.
Canvas Tree(Canvas ground) {
  ground.FillRect(13, 22, 6, 9, kBark);
  ground.Disc(16, 13, 13, kLeafDark);
  ground.Disc(16, 12, 11, kLeaf);
  ground.Disc(12, 8, 4, kLeafLight);
  return ground;
}

Canvas Water() {
  Canvas c(16, 16, kWaterDeep);
  for (int x = 0; x < 16; ++x) {
    c.Set(x, 4 + (x / 4) % 2, kWaterLight);
    c.Set((x + 8) % 16, 11 + (x / 4) % 2, kWaterLight);
  }
  return c;
}

Canvas Fence(Canvas ground) {
  ground.FillRect(0, 5, 16, 3, kFenceWood);
  ground.FillRect(0, 10, 16, 3, kFenceWood);
  ground.FillRect(2, 2, 3, 14, kFenceDark);
  ground.FillRect(11, 2, 3, 14, kFenceDark);
  return ground;
}

Canvas Sign(Canvas ground) {
  ground.FillRect(7, 8, 3, 8, kFenceDark);
  ground.FillRect(1, 2, 14, 8, kFenceDark);
  ground.FillRect(2, 3, 12, 6, kFenceWood);
  ground.FillRect(4, 5, 8, 1, kFenceDark);
  return ground;
}

// Chip numbers and the map characters that stand for them.
enum Chip : uint16_t {
  kVoidChip = 0,
  kGrassChip,
  kPavingChip,
  kRoofChip,
  kRidgeChip,
  kWallChip,
  kWindowChip,
  kDoorLeft,
  kDoorRight,
  kTreeTL,
  kTreeTR,
  kTreeBL,
  kTreeBR,
  kMeadowChip,
  kMeadowFlowers,
  kWaterChip,
  kFenceChip,
  kSignChip,
  kGrassFlowers,
  kMeadowTreeTL,
  kMeadowTreeTR,
  kMeadowTreeBL,
  kMeadowTreeBR,
};

tools::ChipSetData ChipSet() {
  tools::ChipSetData set;
  SetColours(set);
  const Canvas grass = Grass(32, 32, kGrassDark, kGrass, kGrassLight, 1);
  const Canvas meadow = Grass(32, 32, kMeadowDark, kMeadow, kMeadowLight, 2);
  set.SetChip(kVoidChip, tools::PlainChip(kVoid));
  set.SetChip(kGrassChip, ChipOf(grass));
  Canvas flowers = grass;
  Flowers(flowers, 3);
  set.SetChip(kGrassFlowers, ChipOf(flowers));
  set.SetChip(kPavingChip, ChipOf(Paving()));
  set.SetChip(kRoofChip, ChipOf(Roof(false)));
  set.SetChip(kRidgeChip, ChipOf(Roof(true)));
  set.SetChip(kWallChip, ChipOf(Wall(false)));
  set.SetChip(kWindowChip, ChipOf(Wall(true)));
  const Canvas door = Door();
  set.SetChip(kDoorLeft, ChipOf(door, 0, 0));
  set.SetChip(kDoorRight, ChipOf(door, 16, 0));
  const Canvas tree = Tree(grass);
  const Canvas meadow_tree = Tree(meadow);
  for (int k = 0; k < 4; ++k) {
    set.SetChip(kTreeTL + k, ChipOf(tree, 16 * (k % 2), 16 * (k / 2)));
    set.SetChip(kMeadowTreeTL + k, ChipOf(meadow_tree, 16 * (k % 2), 16 * (k / 2)));
  }
  set.SetChip(kMeadowChip, ChipOf(meadow));
  Canvas meadow_flowers = meadow;
  Flowers(meadow_flowers, 4);
  set.SetChip(kMeadowFlowers, ChipOf(meadow_flowers));
  set.SetChip(kWaterChip, ChipOf(Water()));
  set.SetChip(kFenceChip, ChipOf(Fence(meadow)));
  set.SetChip(kSignChip, ChipOf(Sign(meadow)));
  return set;
}

// ---- maps ----

// A map drawn in characters, one a cell; Cells() turns it into cells by the legend.
class Plan {
 public:
  Plan(int width, int height, char ground) : rows_(height, std::string(width, ground)) {}

  void Put(int x, int y, char c) { rows_.at(y).at(x) = c; }
  void Fill(int x, int y, int w, int h, char c) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) Put(i, j, c);
    }
  }
  // A tree of two by two cells, its corners drawn by the four characters from first.
  void Tree(int x, int y, char first) {
    for (int k = 0; k < 4; ++k) Put(x + k % 2, y + k / 2, static_cast<char>(first + k));
  }
  // A border of trees, leaving the cells of gap as they are.
  void TreeBorder(char first, const std::string& gap) {
    const int w = Width(), h = Height();
    for (int x = 0; x < w; x += 2) {
      for (int y : {0, h - 2}) {
        if (Get(x, y) != gap[0] && Get(x, y + 1) != gap[0]) Tree(x, y, first);
      }
    }
    for (int y = 2; y < h - 2; y += 2) {
      Tree(0, y, first);
      Tree(w - 2, y, first);
    }
  }
  // Speckles the cells of ground with c where the hash says so.
  void Scatter(char ground, char c, uint32_t seed, uint32_t one_in) {
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        if (Get(x, y) == ground && Hash2(x, y, seed) % one_in == 0) Put(x, y, c);
      }
    }
  }
  // A house eight cells wide: a roof of four rows over three rows of wall, its door in the
  // middle of the bottom row.
  void House(int x, int y) {
    Fill(x, y, 8, 1, '^');
    Fill(x, y + 1, 8, 3, 'r');
    Fill(x, y + 4, 8, 3, 'w');
    Put(x + 1, y + 5, 'o');
    Put(x + 6, y + 5, 'o');
    Put(x + 3, y + 6, '[');
    Put(x + 4, y + 6, ']');
  }

  char Get(int x, int y) const { return rows_.at(y).at(x); }
  int Width() const { return static_cast<int>(rows_[0].size()); }
  int Height() const { return static_cast<int>(rows_.size()); }
  const std::vector<std::string>& Rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

// Attribute 1 blocks the way.
const std::map<char, uint16_t>& Legend() {
  static const std::map<char, uint16_t> legend = {
      {'.', Cell(kGrassChip)},       {',', Cell(kGrassFlowers)},    {'=', Cell(kPavingChip)},
      {'^', Cell(kRidgeChip, 1)},    {'r', Cell(kRoofChip, 1)},     {'w', Cell(kWallChip, 1)},
      {'o', Cell(kWindowChip, 1)},   {'[', Cell(kDoorLeft, 1)},     {']', Cell(kDoorRight, 1)},
      {'A', Cell(kTreeTL, 1)},       {'B', Cell(kTreeTR, 1)},       {'C', Cell(kTreeBL, 1)},
      {'D', Cell(kTreeBR, 1)},       {':', Cell(kMeadowChip)},      {'*', Cell(kMeadowFlowers)},
      {'~', Cell(kWaterChip, 1)},    {'-', Cell(kFenceChip, 1)},    {'S', Cell(kSignChip, 1)},
      {'a', Cell(kMeadowTreeTL, 1)}, {'b', Cell(kMeadowTreeTR, 1)}, {'c', Cell(kMeadowTreeBL, 1)},
      {'d', Cell(kMeadowTreeBR, 1)},
  };
  return legend;
}

Bytes Block(const Plan& plan) {
  tools::MapBlockData block;
  tools::DrawAscii(block, 0, 0, plan.Rows(), Legend());
  return block.Stored();
}

// The village: three houses north of the main street, a pond and trees south of it, the south
// gate at the bottom of the road that leaves the street in the middle.
Plan VillagePlan() {
  Plan p(kVillageW, kVillageH, '.');
  p.Scatter('.', ',', 7, 23);
  p.Fill(2, 13, 40, 3, '=');               // the main street, rows 13 to 15
  p.Fill(24, 16, 6, kVillageH - 16, '=');  // the road to the south gate
  for (int x : {4, 14, 32}) {
    p.House(x, 4);
    p.Fill(x + 3, 11, 2, 2, '=');  // the path from the door to the street
  }
  p.Fill(6, 18, 6, 4, '~');
  p.Tree(16, 18, 'A');
  p.Tree(34, 19, 'A');
  p.Tree(38, 22, 'A');
  p.TreeBorder('A', "=");
  return p;
}

// The meadow: flowers, a pond, a fence and a sign by the path that leads north to the village.
Plan MeadowPlan() {
  Plan p(kMeadowW, kMeadowH, ':');
  p.Scatter(':', '*', 9, 7);
  p.Fill(18, 0, 4, 8, '=');
  p.Fill(26, 12, 8, 5, '~');
  p.Fill(4, 19, 11, 1, '-');
  p.Put(23, 4, 'S');
  for (auto [x, y] : {std::pair{6, 6}, {8, 6}, {30, 4}, {10, 13}}) p.Tree(x, y, 'a');
  p.TreeBorder('a', "=");
  return p;
}

// ---- scripts ----

struct Entrance {
  uint16_t x, y, facing;
};

// An entrance of a map of width x height cells at the given block; the camera starts where it
// will follow the leader (the leader mid-view, inside the map).
tools::EntranceRecord EntranceAt(Entrance e, int width, int height, uint16_t block, int by,
                                 Label chip_banks, Label chip_sets) {
  const auto clamp = [](int v, int hi) {
    return static_cast<uint16_t>(v < 0 ? 0 : v > hi ? hi : v);
  };
  const int max_x = width - kViewW, max_y = height - kViewH;
  return {.leader_x = e.x,
          .leader_y = e.y,
          .leader_pattern = e.facing,
          .first_block = block,
          .fifth_block = kNoBlock,
          .block_x = kVillageBlockX,
          .block_y = static_cast<uint16_t>(by),
          .camera_x = clamp(e.x - 17, max_x),
          .camera_y = clamp(e.y - 11, max_y),
          .camera_max_x = static_cast<uint16_t>(max_x),
          .camera_max_y = static_cast<uint16_t>(max_y),
          .chip_banks = chip_banks,
          .chip_sets = chip_sets};
}

// The frame script of both maps: talking, event areas, then walking.
void FrameScript(ScriptAssembler& as) {
  as.Op("TalkCheck");
  as.Op("EventAreaCheck");
  as.Op("FieldTick");
  as.End();
}

void Say(ScriptAssembler& as, Label at, const char* text) {
  as.Bind(at);
  as.Op("Message", {tools::Text{text}});
  as.Op("CloseMessageKey");
  as.End();
}

// A townsperson k standing at a cell of the village, facing down, what it says, and what follows:
// a story (a white flash, effect routine 10 with variant "P", and picture scene 1) or the sample
// battle.
enum class After { kNothing, kStory, kBattle };
struct Townsperson {
  uint16_t x, y;
  int k;
  const char* says;
  After after = After::kNothing;
  // A talk script of its own, in place of the words and what follows them.
  void (*talk)(ScriptAssembler&, Label, const char*) = nullptr;
  // Stands still at a post (a shop's door), so that a player finds him where he always is.
  bool at_post = false;
};

constexpr uint16_t kShadowFlag = 0x01;
constexpr uint16_t kNoIdleStepFlag = 0x800;

constexpr uint16_t kFlashVariantByte = 0x728 + 30;  // effect state byte 30
constexpr uint8_t kWhiteFlash = 10;
constexpr uint8_t kStoryScene = 1;
constexpr uint8_t kVillageEntranceByElder = 6;

// The picture scene puts its text picture where the map's chips were, and the loaders still
// take the village's chip set for loaded, so the story ends by passing through a map of another
// chip set back into the village, below the elder. The scene's closing screen already shows the
// empty play view, so neither map change wipes anything out and the passage shows nothing; the
// village's entry script clears the switch again and the village wipes in as after any map
// change. The map changes leave the suspend file alone, so that it never holds the switch.
void TellStory(ScriptAssembler& as, Label at, const char* text) {
  as.Bind(at);
  as.Op("Message", {tools::Text{text}});
  as.Op("CloseMessageKey");
  as.Op("Expr", {tools::Expr().Ref8(kFlashVariantByte).Imm(0x50).Op(tools::ExprOp::Set)});
  as.Op("Effect", {kWhiteFlash});
  as.Op("PictureScene", {kStoryScene});
  as.Op("SetSystemBits", {kNoEntryWipeBits});
  as.Op("ChangeMap", {kKeepSuspendFile, kStoryReturnMap, 0, 0});
  as.End();
}

// Something the leader reads when standing below it, facing it: up, or confirm while facing up.
// Until the battle is won, the talk goes on into it.
void WarnOfBattle(ScriptAssembler& as, Label at, const char* text) {
  as.Bind(at);
  as.Op("Message", {tools::Text{text}});
  as.Op("CloseMessageKey");
  as.Op("Battle", {kSampleBattleFlag, kSampleBattle, kSampleBattlePosition});
  as.End();
}

struct Notice {
  uint16_t x, y, width;
  const char* text;
};

// A row of cells that leads to another map when the leader stands on it.
struct Exit {
  uint16_t x, y, width;
  MapChange change;
};

struct MapSpec {
  int width, height;  // in cells, from the block's top left corner
  uint16_t block;
  int block_y;
  std::vector<Entrance> entrances;
  std::vector<Townsperson> people;
  Notice notice;
  uint16_t place_name = 0;  // the entry of SamplePlaces that saves and the camp menu show
  std::vector<Exit> exits;
  std::vector<MapChange> talked;  // the map changes that the people's talks make
};

tools::NpcPlacement Placement(const MapSpec& m, const Townsperson& p) {
  return {.block_x = kVillageBlockX,
          .block_y = static_cast<uint16_t>(m.block_y),
          .cell_x = p.x,
          .cell_y = p.y,
          .sprite_base = static_cast<uint16_t>(kTownsPatternBase + 16 * p.k),
          .pattern = kFaceDown,
          .tile_bank = kTownsBank,
          .flags = static_cast<uint16_t>(kShadowFlag | (p.at_post ? kNoIdleStepFlag : 0))};
}

// The townspeople's sprites when the map has any.
void SpriteLists(ScriptAssembler& as, bool people, Label banks, Label sets) {
  as.Bind(banks);
  if (people) {
    for (uint16_t v : {kTownsBank, kTownsBankUnits, kTownsChipEntry}) as.Word(v);
  }
  as.Word(0xFFFF);
  as.Bind(sets);
  if (people) {
    for (uint16_t v : {kTownsPatternSlot, kTownsPatternSlots, kTownsPatternEntry}) as.Word(v);
  }
  as.Word(0xFFFF);
}

// The notice's event area, the exits' and the replay area, in that order, and their scripts.
struct AreaLabels {
  Label notice;
  std::vector<Label> exits;
  Label replay;
};

void EventAreas(ScriptAssembler& as, const MapSpec& m, const AreaLabels& at) {
  const auto by = static_cast<uint16_t>(m.block_y);
  as.Put(tools::EventArea{.block_x = kVillageBlockX,
                          .block_y = by,
                          .cell_x = m.notice.x,
                          .cell_y = m.notice.y,
                          .z = 255,
                          .flags = 0x21,
                          .width = m.notice.width,
                          .height = 1,
                          .script = at.notice});
  for (size_t k = 0; k < m.exits.size(); ++k) {
    const Exit& e = m.exits[k];
    as.Put(tools::EventArea{.block_x = kVillageBlockX,
                            .block_y = by,
                            .cell_x = e.x,
                            .cell_y = e.y,
                            .z = 255,
                            .width = e.width,
                            .height = 1,
                            .script = at.exits[k]});
  }
  as.Put(ReplayArea(kVillageBlockX, by, at.replay));
}

void AreaScripts(ScriptAssembler& as, const MapSpec& m, const AreaLabels& at) {
  Say(as, at.notice, m.notice.text);
  for (size_t k = 0; k < m.exits.size(); ++k) {
    as.Bind(at.exits[k]);
    WriteMapChange(as, m.exits[k].change);
    as.End();
  }
  WriteReplayScript(as, at.replay, m.talked);
}

// A map's script block: the header, the entrances, the party's six places and the
// townspeople's, who step on the spot and each talk; the event areas; the frame script.
Bytes MapScript(const MapSpec& m) {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), start = as.NewLabel(), frame = as.NewLabel();
  const Label placements = as.NewLabel(), scripts = as.NewLabel(), talk = as.NewLabel();
  const Label areas = as.NewLabel(), names = as.NewLabel(), banks = as.NewLabel();
  const Label sets = as.NewLabel();
  AreaLabels area_scripts{as.NewLabel(), {}, as.NewLabel()};
  for (size_t k = 0; k < m.exits.size(); ++k) area_scripts.exits.push_back(as.NewLabel());
  std::vector<Label> talks;
  for (size_t k = 0; k < m.people.size(); ++k) talks.push_back(as.NewLabel());
  const auto actors = static_cast<uint16_t>(6 + m.people.size());
  as.Put(tools::MapScriptHeader{.chips = kChipSet,
                                .patterns = kPatterns,
                                .music = kVillageMusic,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = actors,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = static_cast<uint16_t>(2 + m.exits.size()),
                                .place_name = m.place_name,
                                .speaker_names = names});
  for (const Entrance& e : m.entrances) {
    as.Put(EntranceAt(e, m.width, m.height, m.block, m.block_y, banks, sets));
  }
  as.Bind(placements);
  for (int k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  for (const Townsperson& p : m.people) as.Put(Placement(m, p));
  as.Bind(scripts);
  for (int k = 0; k < actors; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < 6; ++k) as.Word(0);
  for (Label l : talks) as.Word(l);
  as.Bind(areas);
  EventAreas(as, m, area_scripts);
  as.Bind(names);
  as.TextData("");
  SpriteLists(as, !m.people.empty(), banks, sets);
  WriteEntryScript(as, entry);
  as.Bind(start);
  as.End();
  as.Bind(frame);
  FrameScript(as);
  for (size_t k = 0; k < m.people.size(); ++k) {
    if (m.people[k].talk != nullptr) {
      m.people[k].talk(as, talks[k], m.people[k].says);
      continue;
    }
    switch (m.people[k].after) {
      case After::kStory:
        TellStory(as, talks[k], m.people[k].says);
        break;
      case After::kBattle:
        WarnOfBattle(as, talks[k], m.people[k].says);
        break;
      case After::kNothing:
        Say(as, talks[k], m.people[k].says);
        break;
    }
  }
  AreaScripts(as, m, area_scripts);
  return as.Finish();
}

// The village's south gate, the last row of the road, leads to the meadow's entrance 0; the
// meadow's path north, from the top row the leader can reach (his head stays inside the map),
// to the village's entrance 4. Each is the first of its map's changes; the host's and the
// mason's follow.
constexpr MapChange kGateToMeadow{.way = 1, .wipe = kFaceDown, .map = 1, .entrance = 0};
constexpr MapChange kPathToVillage{.way = 1, .wipe = kFaceUp, .map = 0, .entrance = 4};
constexpr uint16_t kMeadowTopRow = 2;

// Map 0. Entrance 3 is where a new game starts, entrance 4 the way in from the meadow; the
// others are the start again; entrance 5 is by the host of the game corner, entrance 6 below the
// elder, where his story ends. The greeter stands on the main street east of the start, the
// elder beside the second house, the host at the east end of the street, the traveller between
// the second and the third house; the second house is the inn and the third the shop, each
// keeper standing still in its doorway, at the top of the path that leads up from the street;
// the notice is the first house's locked door.
Bytes VillageScript() {
  const Entrance start{10, 14, kFaceDown};
  return MapScript(
      {.width = kVillageW,
       .height = kVillageH,
       .block = kVillageBlock,
       .block_y = kVillageBlockY,
       .entrances =
           {start, start, start, start, {26, 25, kFaceUp}, {40, 13, kFaceUp}, {20, 12, kFaceUp}},
       .people = {{28, 14, 0,
                   "村人「ようこそ、はじまりの村へ！{nl}南の門を出ると、花の野原だよ。」"},
                  {20, 11, 1, "長老「若いの、旅に出る前に{nl}この村の昔話をしてやろう。」",
                   After::kStory},
                  {40, 12, 1,
                   "案内人「ゲームコーナーへようこそ！{nl}カードやルーレットで遊ぶかい？」",
                   After::kNothing, WriteGameCornerHost},
                  {35, 10, 0, "", After::kNothing, WriteShopkeeper, true},
                  {17, 10, 0, "", After::kNothing, WriteInnkeeper, true},
                  {26, 11, 1,
                   "旅人「この世界地図と青い宝石をあげよう。{nl}"
                   "宝石は装備の宝石欄にはめるといい。{nl}"
                   "Ｒも少し。お店で換金できるよ。」",
                   After::kNothing, WriteTraveller}},
       .notice = {6, 11, 3, "扉には鍵がかかっている。"},
       .place_name = kVillagePlace,
       .exits = {{24, kVillageH - 1, 6, kGateToMeadow}},
       .talked = {kHostToCardRoom, kHostToRouletteRoom}});
}

// Map 1: entrance 0 is the way in from the village; the notice is the sign by the path; the
// swordsman below the path warns of the monsters that the sample battle brings; the mason left of
// the entrance leads to the floor-switch hall.
Bytes MeadowScript() {
  return MapScript({.width = kMeadowW,
                    .height = kMeadowH,
                    .block = kMeadowBlock,
                    .block_y = kVillageBlockY + 1,
                    .entrances = {{18, 4, kFaceDown}},
                    .people = {{kSwordsmanX, kSwordsmanY, 0,
                                "剣士「気をつけろ、草むらに魔物がいるぞ！」", After::kBattle},
                               {14, 4, 1, "石工「床の仕掛けの広間へ行くかい？」", After::kNothing,
                                WriteFloorPuzzleMason}},
                    .notice = {21, 5, 3, "立て札「北　はじまりの村」"},
                    .place_name = kMeadowPlace,
                    .exits = {{18, kMeadowTopRow, 4, kPathToVillage}},
                    .talked = {kMasonToHall}});
}

// Map 8, the passage back from the story: its first frame goes on into the village.
Bytes StoryReturnScript() {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), frame = as.NewLabel(), placements = as.NewLabel();
  const Label scripts = as.NewLabel(), talk = as.NewLabel(), areas = as.NewLabel();
  const Label names = as.NewLabel(), banks = as.NewLabel(), sets = as.NewLabel();
  as.Put(tools::MapScriptHeader{.chips = kStoryReturnChips,
                                .patterns = kPatterns,
                                .music = kVillageMusic,
                                .entry_script = entry,
                                .start_script = entry,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = 6,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = 0,
                                .speaker_names = names});
  as.Put(EntranceAt({20, 12, kFaceUp}, kVillageW, kVillageH, kVillageBlock, kVillageBlockY, banks,
                    sets));
  as.Bind(placements);
  for (int k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  as.Bind(scripts);
  for (int k = 0; k < 6; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < 6; ++k) as.Word(0);
  as.Bind(areas);
  as.Bind(names);
  as.TextData("");
  SpriteLists(as, false, banks, sets);
  as.Bind(entry);
  as.End();
  as.Bind(frame);
  as.Op("ChangeMap", {kKeepSuspendFile, 0, kVillageEntranceByElder, 0});
  as.End();
  return as.Finish();
}

// The village's colours, so that the palette does not change on the way; no chip is drawn.
tools::ChipSetData StoryReturnChips() {
  tools::ChipSetData set;
  set.colours = ChipSet().colours;
  return set;
}

}  // namespace

std::map<int32_t, Bytes> FieldEntries() {
  std::map<int32_t, Bytes> entries = FieldSpriteEntries();
  entries[kVillageScript] = tools::StreamEntry(VillageScript());
  entries[kMeadowScript] = tools::StreamEntry(MeadowScript());
  entries[kStoryReturnScript] = tools::StreamEntry(StoryReturnScript());
  entries[kStoryReturnChips] = StoryReturnChips().Stored();
  entries[kChipSet] = ChipSet().Stored();
  entries[kPatterns] = tools::PatternTableData().Stored();
  entries[kVillageBlock] = Block(VillagePlan());
  entries[kMeadowBlock] = Block(MeadowPlan());
  entries.merge(GameCornerEntries());
  entries.merge(FloorPuzzleEntries());
  return entries;
}

Bytes FieldWorldBlockTable() {
  tools::WorldTableData world;
  world.At(kVillageBlockX, kVillageBlockY) = {
      .block = kVillageBlock, .chips = kChipSet, .patterns = kPatterns, .map = 0, .entrance = 4};
  world.At(kVillageBlockX, kVillageBlockY + 1) = {
      .block = kMeadowBlock, .chips = kChipSet, .patterns = kPatterns, .map = 1, .entrance = 0};
  AddGameCornerBlock(world);
  AddFloorPuzzleBlock(world);
  return world.Raw();
}

}  // namespace zr3::sample
