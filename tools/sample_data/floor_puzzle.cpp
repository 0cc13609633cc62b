#include "tools/sample_data/floor_puzzle.h"

#include <algorithm>
#include <vector>

#include "tools/floor_puzzle_tables.h"
#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sample_data/texts.h"
#include "tools/start_up_archive.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::Cell;
using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;
using tools::Text;

constexpr uint16_t kHallScript = kFloorPuzzleMap;
constexpr uint16_t kHallChips = 0x100C;
constexpr uint16_t kPatterns = 0x100D;
constexpr uint16_t kHallBlock = 0x600C;
constexpr uint16_t kPatchBlock = 0x600D;  // the map's fifth block: the switches' cells
constexpr uint16_t kMusic = 1;
constexpr uint16_t kMeadowMap = 1;
constexpr int kBlockX = 17, kBlockY = 41;
constexpr int kViewH = 22;

// Effect state bytes as game-state offsets: the zone value under the leader, and the value whose
// tone last rang.
constexpr uint16_t kEventFlags = 0x728;
constexpr uint16_t kZoneValue = kEventFlags + 16;
constexpr uint16_t kToneRung = kEventFlags + 20;
constexpr uint8_t kFloorPuzzle = 9;
// A switch k whose cells the script has made passable sets flag kOpened + k.
constexpr uint32_t kOpened = 40;
constexpr uint16_t kOpenSound = 60;

// The first floor zone: cells 13..28 x 76..91, a value for 2 x 2 cells.
constexpr int kZoneX = 13, kZoneY = 76, kZoneW = 8, kZoneH = 8;

enum Colour : uint8_t {
  kFloorDark = 17,
  kFloor,
  kFloorLight,
  kWallDark = 20,
  kWall,
  kWallLight,
  kWater = 40,
  kWaterLight,
  kPlank = 44,
  kPlankDark,
  kPlate,
  kPlateDark,
  kDoorWood,
  kDoorDark,
  kMosaic = 50,  // 50, 52, 54 with a darker edge after each
  kGlow = 56,
};

void SetColours(tools::ChipSetData& set) {
  const ColourEntry colours[] = {
      {kFloorDark, 96, 92, 100},   {kFloor, 140, 136, 146},   {kFloorLight, 176, 172, 180},
      {kWallDark, 50, 46, 60},     {kWall, 78, 72, 92},       {kWallLight, 110, 104, 126},
      {kWaterLight, 90, 150, 220}, {kPlankDark, 110, 72, 40}, {kPlate, 200, 190, 120},
      {kPlateDark, 120, 112, 60},  {kDoorWood, 100, 60, 30},  {kDoorDark, 60, 34, 18},
      {kGlow, 250, 240, 160},
  };
  SetMapColours(set, colours);
  set.SetColour(kWater, kWaterRgb.r, kWaterRgb.g, kWaterRgb.b);
  set.SetColour(kPlank, kPlankRgb.r, kPlankRgb.g, kPlankRgb.b);
  for (int k = 0; k < 3; ++k) {
    const FloorRgb c = kMosaicRgb[k];
    set.SetColour(kMosaic + 2 * k, c.r, c.g, c.b);
    set.SetColour(kMosaic + 2 * k + 1, static_cast<uint8_t>(c.r * 3 / 4),
                  static_cast<uint8_t>(c.g * 3 / 4), static_cast<uint8_t>(c.b * 3 / 4));
  }
}

enum Chip : uint16_t {
  kFloorChip = 1,
  kWallChip,
  kWaterChip,
  kBridgeChip,
  kPlateUpChip,
  kPlateDownChip,
  kDoorShutChip,
  kDoorOpenChip,
  kGlowChip,
  kMosaicChip,  // + value - 1 for values 1..3
};

// The door's plate, up and down, as patterns 992 and 993: cells of 3040 and above under a
// character are drift cells, so that the leader one cell beside the door, walking up into the
// wall, is pushed sideways onto the plate, in line with the door, rather than along the wall.
// Flat, they are drawn below the figures as plain chips are.
constexpr uint16_t kDoorPlateUp = 992, kDoorPlateDown = 993;
static_assert(tools::PatternCell(kDoorPlateUp) >= 3040);

tools::PatternTableData Patterns() {
  tools::PatternTableData table;
  for (auto [pattern, chip] :
       {std::pair{kDoorPlateUp, kPlateUpChip}, {kDoorPlateDown, kPlateDownChip}}) {
    table.patterns[pattern].layers[0] = chip;
    table.patterns[pattern].flags = tools::kPatternFlat;
  }
  return table;
}

Canvas Flagstone() {
  Canvas c(16, 16, kFloor);
  c.FrameRect(0, 0, 16, 16, kFloorDark);
  c.FillRect(1, 1, 14, 1, kFloorLight);
  return c;
}

Canvas Plate(bool down) {
  Canvas c = Flagstone();
  c.FillRect(2, 2, 12, 12, down ? kPlateDark : kPlate);
  c.FrameRect(2, 2, 12, 12, down ? kPlate : kPlateDark);
  return c;
}

tools::ChipSetData ChipSet() {
  tools::ChipSetData set;
  SetColours(set);
  set.SetChip(kFloorChip, ChipOf(Flagstone()));
  Canvas wall(16, 16, kWall);
  wall.FillRect(0, 0, 16, 2, kWallLight);
  wall.FillRect(0, 8, 16, 1, kWallDark);
  wall.FillRect(7, 0, 1, 8, kWallDark);
  set.SetChip(kWallChip, ChipOf(wall));
  Canvas water(16, 16, kWater);
  for (int x = 0; x < 16; ++x) water.Set(x, 5 + (x / 4) % 2, kWaterLight);
  set.SetChip(kWaterChip, ChipOf(water));
  Canvas bridge(16, 16, kPlank);
  for (int y = 3; y < 16; y += 4) bridge.FillRect(0, y, 16, 1, kPlankDark);
  set.SetChip(kBridgeChip, ChipOf(bridge));
  set.SetChip(kPlateUpChip, ChipOf(Plate(false)));
  set.SetChip(kPlateDownChip, ChipOf(Plate(true)));
  Canvas shut(16, 16, kDoorWood);
  shut.FillRect(0, 0, 16, 2, kWallLight);
  shut.FillRect(7, 2, 2, 14, kDoorDark);
  set.SetChip(kDoorShutChip, ChipOf(shut));
  Canvas open = Flagstone();
  open.FillRect(0, 0, 16, 2, kWallLight);
  open.FillRect(0, 0, 2, 16, kDoorDark);
  open.FillRect(14, 0, 2, 16, kDoorDark);
  set.SetChip(kDoorOpenChip, ChipOf(open));
  Canvas glow = Flagstone();
  glow.Disc(8, 8, 5, kGlow);
  set.SetChip(kGlowChip, ChipOf(glow));
  for (int k = 0; k < 3; ++k) {
    Canvas tile(16, 16, static_cast<uint8_t>(kMosaic + 2 * k));
    tile.FrameRect(0, 0, 16, 16, static_cast<uint8_t>(kMosaic + 2 * k + 1));
    set.SetChip(kMosaicChip + k, ChipOf(tile));
  }
  return set;
}

// The hall: walls around it, the mosaic on the first zone by the zone table's values, the
// channel with the bridge plate on its west bank, and east of it the door plate before the wall
// of the lit alcove.
Bytes HallBlock() {
  tools::MapBlockData block;
  const int x0 = kFloorHallX, y0 = kFloorHallY;
  const int x1 = x0 + kFloorHallW - 1, y1 = y0 + kFloorHallH - 1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const bool wall = x == x0 || x == x1 || y == y0 || y == y1;
      block.At(x, y) = wall ? Cell(kWallChip, 1) : Cell(kFloorChip);
    }
  }
  std::vector<int32_t> values(kZoneW * kZoneH, 0);
  for (const tools::FloorZoneRow& row : tools::SampleFloorZones()) {
    if (row.zone != 0) continue;
    std::copy(row.values.begin(), row.values.end(), values.begin() + row.row * kZoneW);
  }
  for (int y = 0; y < 2 * kZoneH; ++y) {
    for (int x = 0; x < 2 * kZoneW; ++x) {
      const int32_t v = values[static_cast<size_t>(y / 2 * kZoneW + x / 2)];
      if (v >= 1 && v <= 3) block.At(kZoneX + x, kZoneY + y) = Cell(kMosaicChip + v - 1);
    }
  }
  for (int y = y0 + 1; y < y1; ++y) {
    for (int x = kFloorChannelX; x < kFloorChannelX + 2; ++x) block.At(x, y) = Cell(kWaterChip, 1);
  }
  for (int y = kFloorBridgeY; y < kFloorBridgeY + 2; ++y) {
    for (int x = kFloorChannelX - 2; x < kFloorChannelX; ++x) block.At(x, y) = Cell(kPlateUpChip);
  }
  for (int x = kFloorChannelX + 2; x < x1; ++x) {
    block.At(x, 75) = Cell(kWallChip, 1);
    for (int y = y0 + 1; y < 75; ++y) block.At(x, y) = Cell(kGlowChip);
  }
  for (int x = 38; x < 40; ++x) {
    block.At(x, 75) = Cell(kDoorShutChip, 1);
    block.At(x, 76) = tools::PatternCell(kDoorPlateUp);
  }
  return block.Stored();
}

// The fifth block: each switch's cells as they are shut at (source x, source y) and as they
// open at (source x + width, source y).
Bytes PatchBlock() {
  tools::MapBlockData block;
  for (int y = 0; y < 2; ++y) {
    block.At(0, y) = block.At(1, y) = Cell(kPlateUpChip);
    block.At(2, y) = block.At(3, y) = Cell(kWaterChip, 1);
    block.At(4, y) = block.At(5, y) = Cell(kPlateDownChip);
    block.At(6, y) = block.At(7, y) = Cell(kBridgeChip);
  }
  block.At(0, 4) = block.At(1, 4) = Cell(kDoorShutChip, 1);
  block.At(0, 5) = block.At(1, 5) = tools::PatternCell(kDoorPlateUp);
  block.At(2, 4) = block.At(3, 4) = Cell(kDoorOpenChip);
  block.At(2, 5) = block.At(3, 5) = tools::PatternCell(kDoorPlateDown);
  return block.Stored();
}

// ---- scripts

void Ask(ScriptAssembler& as, const char* text, Label no) {
  as.Op("Message", {Text{text}});
  as.Op("If", {Expr().Call(ScriptAssembler::Encode("YesNo", {0})).End(), no});
  as.Op("CloseMessage");
}

// The switch's open cells copied again from the patch block, which also makes them passable.
void Patch(ScriptAssembler& as, const tools::FloorSwitchRow& s) {
  as.Op("TilePatch",
        {s.source_x + s.width, s.source_y, s.width, s.height, kBlockX, kBlockY, s.x, s.y, 0});
}

// The tone of the zone value under the leader, once each time the value changes.
void RingZoneTone(ScriptAssembler& as, Label done) {
  Label tones[3] = {as.NewLabel(), as.NewLabel(), as.NewLabel()};
  as.Op("If", {Expr().Var8(kZoneValue).Var8(kToneRung).Op(ExprOp::Ne).End(), done});
  as.Op("Expr", {Expr().Ref8(kToneRung).Var8(kZoneValue).Op(ExprOp::Set)});
  as.Op("Switch", {Expr().Var8(kZoneValue).End(),
                   tools::Cases{{{1, tones[0]}, {2, tones[1]}, {3, tones[2]}}, done}});
  for (int k = 0; k < 3; ++k) {
    as.Bind(tones[k]);
    as.Op("PlaySound", {kZoneTones[k], 0, 0});
    as.Op("Goto", {done});
  }
}

// The puzzle has rewritten a switch's cells: make them passable and chime, once.
void OpenSwitches(ScriptAssembler& as) {
  for (const tools::FloorSwitchRow& s : tools::SampleFloorSwitches()) {
    const Label next = as.NewLabel();
    const auto k = static_cast<uint32_t>(s.number);
    as.Op("If",
          {Expr().Flag(k).Flag(kOpened + k).Op(ExprOp::Not).Op(ExprOp::BothTrue).End(), next});
    Patch(as, s);
    as.Op("TestSetFlag", {kOpened + k});
    as.Op("PlaySound", {kOpenSound, 0, 0});
    as.Bind(next);
  }
}

// At every start of the map (a saved game too): the switches already stepped on stay open.
void StartScript(ScriptAssembler& as) {
  for (const tools::FloorSwitchRow& s : tools::SampleFloorSwitches()) {
    const Label next = as.NewLabel();
    as.Op("If", {Expr().Flag(static_cast<uint32_t>(s.number)).End(), next});
    Patch(as, s);
    as.Bind(next);
  }
  as.End();
}

void FrameScript(ScriptAssembler& as) {
  const Label switches = as.NewLabel();
  as.Op("Effect", {kFloorPuzzle});
  RingZoneTone(as, switches);
  as.Bind(switches);
  OpenSwitches(as);
  as.Op("TalkCheck");
  as.Op("EventAreaCheck");
  as.Op("FieldTick");
  as.End();
}

// The warden's way back to the meadow's entrance, the hall's only map change.
constexpr MapChange kWardenToMeadow{.way = 1, .wipe = 0, .map = kMeadowMap, .entrance = 0};

void Warden(ScriptAssembler& as, Label at) {
  const Label no = as.NewLabel();
  as.Bind(at);
  Ask(as, "番人「野原に戻るかね？」", no);
  WriteMapChange(as, kWardenToMeadow);
  as.Bind(no);
  as.Op("CloseMessage");
  as.End();
}

tools::EntranceRecord Entrance(Label banks, Label sets) {
  const int camera_y = std::clamp(kFloorEntranceY - 11, kFloorHallY, kFloorHallY + 2);
  return {.leader_x = kFloorEntranceX,
          .leader_y = kFloorEntranceY,
          .leader_pattern = 2,  // facing right
          .first_block = kHallBlock,
          .fifth_block = kPatchBlock,
          .block_x = kBlockX,
          .block_y = kBlockY,
          .camera_x = kFloorHallX,
          .camera_y = static_cast<uint16_t>(camera_y),
          .camera_min_x = kFloorHallX,
          .camera_max_x = kFloorHallX,
          .camera_min_y = kFloorHallY,
          .camera_max_y = kFloorHallY + kFloorHallH - kViewH,
          .chip_banks = banks,
          .chip_sets = sets};
}

Bytes HallScript() {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), start = as.NewLabel(), frame = as.NewLabel();
  const Label placements = as.NewLabel(), scripts = as.NewLabel(), talk = as.NewLabel();
  const Label areas = as.NewLabel(), names = as.NewLabel(), banks = as.NewLabel();
  const Label sets = as.NewLabel(), warden = as.NewLabel(), replay = as.NewLabel();
  constexpr uint16_t kActors = 6 + 1;
  as.Put(tools::MapScriptHeader{.chips = kHallChips,
                                .patterns = kPatterns,
                                .music = kMusic,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = kActors,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = 1,
                                .place_name = kFloorHallPlace,
                                .speaker_names = names});
  as.Put(Entrance(banks, sets));
  as.Bind(placements);
  for (int k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  // The warden, above the entrance.
  as.Put(tools::NpcPlacement{.block_x = kBlockX,
                             .block_y = kBlockY,
                             .cell_x = kFloorEntranceX,
                             .cell_y = 78,
                             .sprite_base = static_cast<uint16_t>(kTownsPatternBase + 16),
                             .pattern = 3,
                             .tile_bank = kTownsBank,
                             .flags = 0x01});
  as.Bind(scripts);
  for (int k = 0; k < kActors; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < 6; ++k) as.Word(0);
  as.Word(warden);
  as.Bind(areas);
  as.Put(ReplayArea(kBlockX, kBlockY, replay));
  as.Bind(names);
  as.TextData("");
  as.Bind(banks);
  for (uint16_t v : {kTownsBank, kTownsBankUnits, kTownsChipEntry}) as.Word(v);
  as.Word(0xFFFF);
  as.Bind(sets);
  for (uint16_t v : {kTownsPatternSlot, kTownsPatternSlots, kTownsPatternEntry}) as.Word(v);
  as.Word(0xFFFF);
  WriteEntryScript(as, entry);
  as.Bind(start);
  StartScript(as);
  as.Bind(frame);
  FrameScript(as);
  Warden(as, warden);
  WriteReplayScript(as, replay, {kWardenToMeadow});
  return as.Finish();
}

}  // namespace

void WriteFloorPuzzleMason(ScriptAssembler& as, Label at, const char* says) {
  const Label no = as.NewLabel();
  as.Bind(at);
  Ask(as, says, no);
  WriteMapChange(as, kMasonToHall);
  as.Bind(no);
  as.Op("CloseMessage");
  as.End();
}

std::map<int32_t, Bytes> FloorPuzzleEntries() {
  return {{kHallScript, tools::StreamEntry(HallScript())},
          {kHallChips, ChipSet().Stored()},
          {kPatterns, Patterns().Stored()},
          {kHallBlock, HallBlock()},
          {kPatchBlock, PatchBlock()}};
}

void AddFloorPuzzleBlock(tools::WorldTableData& world) {
  world.At(kBlockX, kBlockY) = {
      .block = kHallBlock, .chips = kHallChips, .patterns = kPatterns, .map = kFloorPuzzleMap};
}

}  // namespace zr3::sample
