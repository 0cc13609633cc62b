#include "tools/sample_data/roulette_room.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sample_data/game_corner.h"
#include "tools/sample_data/texts.h"
#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::Cell;
using tools::ChipPixels;
using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;
using tools::Text;

constexpr uint16_t kRoomScript = 0x0003;  // map 3
constexpr uint16_t kRoomChips = 0x1003;
constexpr uint16_t kRoomPatterns = 0x1004;
constexpr uint16_t kRoomBlock = 0x6003;
constexpr uint16_t kNoBlock = 0xFFFF;
constexpr int kBlockX = 44, kBlockY = 16;

// The roulette writes the table's cells from field-map column 35 on: the view stays there.
constexpr int kWidth = 71, kHeight = 22;
constexpr int kCameraX = 35;
// The table picture (table pixels -48..448 by 0..208) from view cell (4, 2).
constexpr int kTableCellX = kCameraX + 4, kTableCellY = 2;
constexpr int kTableCells = 31 * 13;
constexpr int kTableFirstChip = 320;

// The croupier stands at the head of an approach two cells wide: walking up, the leader stops
// in front of him and faces him, with no room to slide past.
constexpr int kCroupierX = 66, kCroupierY = 16, kEntranceY = 18;

constexpr uint16_t kState = 0x728 + 30;
constexpr uint8_t kRoulette = 5;

enum Colour : uint8_t {
  kFeltDark = 17,
  kFelt,
  kLine,
  kWall = 21,
  kPaving = 23,
  kRed = 40,
  kBlack,
  kGreen,
  kWood,
  kWoodDark,
  kGold,
  kPanel,
  kWhite,
};

void SetColours(tools::ChipSetData& set) {
  const ColourEntry colours[] = {
      {kFeltDark, 20, 90, 50},  {kFelt, 30, 120, 66},     {kLine, 230, 230, 210},
      {kWall, 110, 64, 44},     {kPaving, 176, 150, 110}, {kRed, 200, 30, 40},
      {kBlack, 24, 24, 30},     {kGreen, 20, 150, 60},    {kWood, 150, 96, 50},
      {kWoodDark, 100, 60, 30}, {kGold, 250, 210, 70},    {kPanel, 20, 30, 60},
      {kWhite, 248, 248, 240},
  };
  SetMapColours(set, colours);
  SetCasinoColours(set);
}

bool IsRed(int n) {
  for (int r : {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}) {
    if (n == r) return true;
  }
  return false;
}

void Box(Canvas& c, int x, int y, int w, int h, uint8_t fill, const std::string& text) {
  c.FillRect(x, y, w, h, fill);
  c.FrameRect(x, y, w, h, kLine);
  DrawLetters(c, x + (w - LettersWidth(text, 1)) / 2, y + (h - 7) / 2, text, kWhite, 1);
}

// The betting table, 496 x 208 pixels from table x -48: 0 and 00, twelve columns of three
// numbers, the column bets, the dozens, the even-money bets and the spin button's place.
Canvas Table() {
  Canvas c(496, 208, kFelt);
  const int ox = 48;  // table x 0
  Box(c, ox, 0, 32, 72, kGreen, "00");
  Box(c, ox, 72, 32, 72, kGreen, "0");
  for (int col = 0; col < 12; ++col) {
    for (int row = 0; row < 3; ++row) {
      const int n = 3 * col + 3 - row;
      Box(c, ox + 40 + 32 * col, 48 * row, 32, 48, IsRed(n) ? kRed : kBlack, std::to_string(n));
    }
  }
  for (int k = 0; k < 3; ++k) Box(c, ox + 416, 48 * k, 32, 48, kFelt, "2:1");
  const char* dozens[3] = {"1ST 12", "2ND 12", "3RD 12"};
  for (int k = 0; k < 3; ++k) Box(c, ox + 32 + 128 * k, 144, 128, 32, kFelt, dozens[k]);
  const char* even[6] = {"1-18", "EVEN", "RED", "BLACK", "ODD", "19-36"};
  for (int k = 0; k < 6; ++k) {
    Box(c, ox + 32 + 64 * k, 176, 64, 32, k == 2 ? kRed : k == 3 ? kBlack : kFelt, even[k]);
  }
  return c;
}

// The wheel (chips 1024 to 1279): 38 pockets clockwise from the top, the pocket list's order;
// the rim (1280 to 1535): a wooden ring about it. Colour 16 is clear in both.
void WheelChips(tools::ChipSetData& set) {
  static constexpr int kPockets[38] = {1,  13, 36, 24, 3,  15, 34, 22, 5,  17, 32, 20, 7,
                                       11, 30, 26, 9,  28, 0,  2,  14, 35, 23, 4,  16, 33,
                                       21, 6,  18, 31, 19, 8,  12, 29, 25, 10, 27, 37};
  Canvas wheel(256, 256, 16), rim(256, 256, 16);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double dx = x + 0.5 - 128, dy = y + 0.5 - 128, r = std::hypot(dx, dy);
      double a = std::atan2(dx, -dy) * 180 / 3.141592653589793;
      if (a < 0) a += 360;
      const int n = kPockets[static_cast<int>(a * 38 / 360) % 38];
      if (r < 88) {
        const uint8_t pocket = n == 0 || n == 37 ? kGreen : IsRed(n) ? kRed : kBlack;
        wheel.Set(x, y, r < 56 ? uint8_t{kWood} : r < 58 ? uint8_t{kGold} : pocket);
      } else if (r < 120) {
        rim.Set(x, y, r < 92 ? kWoodDark : kWood);
      }
    }
  }
  for (int k = 0; k < 256; ++k) {
    set.SetChip(1024 + k, ChipOf(wheel, 16 * (k % 16), 16 * (k / 16)));
    set.SetChip(1280 + k, ChipOf(rim, 16 * (k % 16), 16 * (k / 16)));
  }
}

// Chips of the pattern cells, by pattern number.
constexpr int kPatternChips = 1600;

void Letters(tools::ChipSetData& set, tools::PatternTableData& patterns, int first_pattern,
             int cells, const std::string& text, uint8_t background) {
  Canvas c(16 * cells, 16, background);
  DrawLetters(c, 2, 4, text, kGold, 1);
  for (int i = 0; i < cells; ++i) {
    set.SetChip(kPatternChips + first_pattern + i, ChipOf(c, 16 * i, 0));
    patterns.patterns[first_pattern + i].layers[0] =
        static_cast<uint16_t>(kPatternChips + first_pattern + i);
  }
}

// Numbers (patterns 96 to 107), the list's frame (112 to 157), bet labels (0 to 67), the total
// (68 to 72), the times sign (81) and the padding (82); the multiplier's digits (chips 1536 to
// 1561) and the spin button (264 to 315).
void NumberChips(tools::ChipSetData& set, tools::PatternTableData& patterns) {
  for (int d = 0; d < 12; ++d) {
    const std::string text = d < 10    ? std::string(1, static_cast<char>('0' + d))
                             : d == 10 ? "-"
                                       : "";
    Letters(set, patterns, 96 + d, 1, text, kFelt);
  }
  for (int i = 0; i < 14; ++i) {
    for (int row = 0; row < 3; ++row) {
      Canvas c(16, 16, kPanel);
      if (row == 0) c.FillRect(0, 0, 16, 2, kGold);
      if (row == 2) c.FillRect(0, 14, 16, 2, kGold);
      if (i == 0) c.FillRect(0, 0, 2, 16, kGold);
      if (i == 13) c.FillRect(14, 0, 2, 16, kGold);
      const int p = 112 + 16 * row + i;
      set.SetChip(kPatternChips + p, ChipOf(c, 0, 0));
      patterns.patterns[p].layers[0] = static_cast<uint16_t>(kPatternChips + p);
    }
  }
  struct Label {
    int start, cells;
    const char* text;
  };
  const Label labels[] = {
      {0, 5, "SINGLE"},  {5, 4, "SPLIT"},   {9, 5, "STREET"},  {16, 6, "CORNER"}, {22, 3, "LINE"},
      {25, 6, "COLUMN"}, {32, 4, "1ST 12"}, {36, 4, "2ND 12"}, {40, 4, "3RD 12"}, {44, 3, "1-18"},
      {48, 4, "19-36"},  {52, 3, "RED"},    {55, 5, "BLACK"},  {60, 3, "ODD"},    {64, 4, "EVEN"},
      {68, 5, "TOTAL"},  {81, 1, "X"},      {82, 1, ""}};
  for (const Label& l : labels) Letters(set, patterns, l.start, l.cells, l.text, kPanel);
  for (int d = 0; d < 12; ++d) {
    Canvas c(16, 32, kFelt);
    if (d < 10) DrawLetters(c, 3, 9, std::string(1, static_cast<char>('0' + d)), kGold, 2);
    set.SetChip(1536 + d, ChipOf(c, 0, 0));
    set.SetChip(1552 + d, ChipOf(c, 0, 16));
  }
  for (int pressed = 0; pressed < 2; ++pressed) {
    Canvas c(64, 32, pressed ? kWoodDark : kRed);
    c.FrameRect(0, 0, 64, 32, kGold);
    DrawLetters(c, 8 + 2 * pressed, 9 + 2 * pressed, "SPIN", kWhite, 2);
    for (int i = 0; i < 4; ++i) {
      set.SetChip(264 + 32 * pressed + i, ChipOf(c, 16 * i, 0));
      set.SetChip(280 + 32 * pressed + i, ChipOf(c, 16 * i, 16));
    }
  }
}

enum Chip : uint16_t { kWallChip = 40, kPavingChip = 41, kFeltChip = 42 };

void RoomChips(tools::ChipSetData& set, tools::PatternTableData& patterns) {
  SetColours(set);
  Canvas wall(16, 16, kWall);
  wall.FillRect(0, 0, 16, 2, kWoodDark);
  set.SetChip(kWallChip, ChipOf(wall, 0, 0));
  set.SetChip(kPavingChip, tools::PlainChip(kPaving));
  set.SetChip(kFeltChip, tools::PlainChip(kFelt));
  const Canvas table = Table();
  for (int k = 0; k < kTableCells; ++k) {
    set.SetChip(kTableFirstChip + k, ChipOf(table, 16 * (k % 31), 16 * (k / 31)));
  }
  WheelChips(set);
  NumberChips(set, patterns);
}

Bytes Block() {
  tools::MapBlockData block;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint16_t cell = Cell(x >= kCameraX ? kFeltChip : kWallChip, 1);
      const bool approach = x == kCroupierX || x == kCroupierX + 1;
      if (approach && y >= kCroupierY && y <= kEntranceY) cell = Cell(kPavingChip);
      block.At(x, y) = cell;
    }
  }
  for (int k = 0; k < kTableCells; ++k) {
    block.At(kTableCellX + k % 31, kTableCellY + k / 31) = Cell(kTableFirstChip + k, 1);
  }
  return block.Stored();
}

Expr StateIs(uint8_t v) {
  return Expr().Var8(kState).Imm(v).Op(ExprOp::Eq).End();
}
Expr SetState(uint8_t v) {
  return Expr().Ref8(kState).Imm(v).Op(ExprOp::Set);
}

void Step(ScriptAssembler& as) {
  as.Op("Effect", {kRoulette});
  as.Op("Redraw");
}

void Ask(ScriptAssembler& as, const char* text, Label no) {
  as.Op("Message", {Text{text}});
  as.Op("If", {Expr().Call(ScriptAssembler::Encode("YesNo", {0})).End(), no});
  as.Op("CloseMessage");
}

// The croupier: a spin at a time, the wheel, the winnings, then another spin or the way back.
void Croupier(ScriptAssembler& as, Label at) {
  const Label spin = as.NewLabel(), bet = as.NewLabel(), run = as.NewLabel();
  const Label leave = as.NewLabel(), back = as.NewLabel(), stay = as.NewLabel();
  const Label no_bet = as.NewLabel();
  as.Bind(at);
  Ask(as, "ディーラー「ルーレットをやるかい？{nl}チップ１枚でコイン１枚だ。」", back);
  as.Op(
      "Message",
      {Text{
          "ディーラー「矢印かマウスで選んで、決定で置き、{nl}キャンセルで取る。SPINで回すよ。」"}});
  as.Op("CloseMessageKey");
  as.Op("Expr", {SetState(10)});
  as.Op("Effect", {kRoulette});
  as.Bind(spin);
  as.Op("Expr", {SetState(14)});
  as.Op("Effect", {kRoulette});
  as.Bind(bet);
  Step(as);
  as.Op("If", {Expr().Var8(kState).Imm(17).Op(ExprOp::Ne).End(), bet});
  as.Op("If", {StateIs(250), run});
  as.Bind(no_bet);
  as.Op("Message", {Text{"ディーラー「チップを置いてからだよ。」"}});
  as.Op("CloseMessageKey");
  as.Op("Goto", {spin});
  as.Bind(run);
  Step(as);
  as.Op("If", {StateIs(120), run});
  Step(as);
  Ask(as, "ディーラー「もう一回やるかい？」", leave);
  as.Op("Goto", {spin});
  as.Bind(leave);
  as.Op("CloseMessage");
  as.Op("Expr", {SetState(254)});
  as.Op("Effect", {kRoulette});
  as.Op("Effect", {kRoulette});
  as.Bind(back);
  as.Op("CloseMessage");
  Ask(as, "ディーラー「村に戻るかい？」", stay);
  WriteMapChange(as, kBackToVillage);
  as.Bind(stay);
  as.Op("CloseMessage");
  as.End();
}

Bytes RoomScript() {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), frame = as.NewLabel(), placements = as.NewLabel();
  const Label scripts = as.NewLabel(), talk = as.NewLabel(), areas = as.NewLabel();
  const Label names = as.NewLabel(), banks = as.NewLabel(), sets = as.NewLabel();
  const Label croupier = as.NewLabel(), start = as.NewLabel(), replay = as.NewLabel();
  // Actor 6 is the roulette's marker, 7 the croupier, 8 to 17 the chip stacks, all but the
  // croupier hidden until the game shows them.
  constexpr uint16_t kActors = 18;
  as.Put(tools::MapScriptHeader{.chips = kRoomChips,
                                .patterns = kRoomPatterns,
                                .music = 1,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = kActors,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = 1,
                                .place_name = kRouletteRoomPlace,
                                .speaker_names = names});
  as.Put(tools::EntranceRecord{.leader_x = kCroupierX,
                               .leader_y = kEntranceY,
                               .leader_pattern = 1,
                               .first_block = kRoomBlock,
                               .fifth_block = kNoBlock,
                               .block_x = kBlockX,
                               .block_y = kBlockY,
                               .camera_x = kCameraX,
                               .camera_y = 0,
                               .camera_min_x = kCameraX,
                               .camera_max_x = kCameraX,
                               .camera_max_y = 0,
                               .chip_banks = banks,
                               .chip_sets = sets});
  as.Bind(placements);
  for (int k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  auto person = [&](uint16_t x, uint16_t y, uint16_t facing, int k, uint16_t flags) {
    as.Put(tools::NpcPlacement{.block_x = kBlockX,
                               .block_y = kBlockY,
                               .cell_x = x,
                               .cell_y = y,
                               .sprite_base = static_cast<uint16_t>(kTownsPatternBase + 16 * k),
                               .pattern = facing,
                               .tile_bank = kTownsBank,
                               .flags = flags});
  };
  // The marker and the chips: hidden, never in the way, their patterns never animated.
  auto casino = [&](uint16_t sprite_base) {
    as.Put(tools::NpcPlacement{.block_x = kBlockX,
                               .block_y = kBlockY,
                               .cell_x = kTableCellX,
                               .cell_y = kTableCellY,
                               .sprite_base = sprite_base,
                               .tile_bank = kCasinoBank,
                               .flags = 0x822});
  };
  casino(kSpotMarkerPatterns);
  person(kCroupierX, kCroupierY, 3, 1, 0x01);
  for (int k = 0; k < 10; ++k) casino(kChipStackPatterns);
  as.Bind(scripts);
  for (int k = 0; k < kActors; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < kActors; ++k) {
    if (k == 7) {
      as.Word(croupier);
    } else {
      as.Word(0);
    }
  }
  as.Bind(areas);
  as.Put(ReplayArea(kBlockX, kBlockY, replay));
  as.Bind(names);
  as.TextData("");
  as.Bind(banks);
  for (uint16_t v : {kTownsBank, kTownsBankUnits, kTownsChipEntry}) as.Word(v);
  for (uint16_t v : {kCasinoBank, kCasinoBankUnits, kCasinoChipEntry}) as.Word(v);
  as.Word(0xFFFF);
  as.Bind(sets);
  for (uint16_t v : {kTownsPatternSlot, kTownsPatternSlots, kTownsPatternEntry}) as.Word(v);
  for (uint16_t v : {kCasinoPatternSlot, kCasinoPatternSlots, kCasinoPatternEntry}) as.Word(v);
  as.Word(0xFFFF);
  WriteEntryScript(as, entry);
  as.Bind(start);
  as.End();
  as.Bind(frame);
  as.Op("TalkCheck");
  as.Op("EventAreaCheck");
  as.Op("FieldTick");
  as.End();
  Croupier(as, croupier);
  WriteReplayScript(as, replay, {kBackToVillage});
  return as.Finish();
}

}  // namespace

std::map<int32_t, Bytes> RouletteRoomEntries() {
  tools::ChipSetData chips;
  tools::PatternTableData patterns;
  RoomChips(chips, patterns);
  return {{kRoomScript, tools::StreamEntry(RoomScript())},
          {kRoomChips, chips.Stored()},
          {kRoomPatterns, patterns.Stored()},
          {kRoomBlock, Block()}};
}

void AddRouletteRoomBlock(tools::WorldTableData& world) {
  world.At(kBlockX, kBlockY) = {
      .block = kRoomBlock, .chips = kRoomChips, .patterns = kRoomPatterns, .map = kRouletteRoomMap};
}

}  // namespace zr3::sample
