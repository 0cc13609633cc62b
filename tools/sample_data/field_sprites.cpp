#include "tools/sample_data/field_sprites.h"

#include <vector>

#include "tools/sample_data/battle_icons.h"
#include "tools/sample_data/canvas.h"
#include "tools/sprite_builder.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::SpriteBankData;
using tools::SpritePatternData;

constexpr uint8_t kClear = 16;
constexpr uint8_t kShadowInk = 62;  // a sheet value the loader turns into the darkening code
constexpr int kFigureWidth = 32;
constexpr int kFigureHeight = 48;
constexpr int kTilesPerFigure = 6;  // 2 x 3
constexpr int kLegPoses = 3;        // standing, left foot up, right foot up
constexpr int kTilesPerPerson = 4 * kLegPoses * kTilesPerFigure;
constexpr int kWalkPatterns = 16;  // phase x 4 + facing

// Facings as the pattern word counts them.
enum Facing { kLeft = 0, kUp = 1, kRight = 2, kDown = 3 };

struct Look {
  uint8_t tunic;
  uint8_t hair;
};

void DrawHead(Canvas& c, int facing, uint8_t hair) {
  c.Disc(16, 12, 8, kFigureSkin);
  for (int y = 3; y <= 20; ++y) {
    for (int x = 7; x <= 25; ++x) {
      if (c.Get(x, y) != kFigureSkin) continue;
      const bool top = y < 10;
      const bool back =
          facing == kUp || (facing == kLeft && x > 18) || (facing == kRight && x < 14);
      if (top || back) c.Set(x, y, hair);
    }
  }
  auto eye = [&](int x) { c.FillRect(x, 13, 2, 2, kFigureOutline); };
  if (facing == kDown) {
    eye(12);
    eye(18);
  } else if (facing == kLeft) {
    eye(10);
  } else if (facing == kRight) {
    eye(20);
  }
}

void DrawBody(Canvas& c, int facing, int legs, uint8_t tunic) {
  const int left_lift = legs == 1 ? 3 : 0;
  const int right_lift = legs == 2 ? 3 : 0;
  c.FillRect(11, 36, 4, 10 - left_lift, kTrousers);
  c.FillRect(17, 36, 4, 10 - right_lift, kTrousers);
  c.FillRect(11, 44 - left_lift, 4, 2, kFigureOutline);
  c.FillRect(17, 44 - right_lift, 4, 2, kFigureOutline);
  c.FillRect(9, 20, 14, 17, tunic);
  c.FillRect(9, 31, 14, 1, kFigureOutline);
  if (facing == kLeft || facing == kRight) {
    c.FillRect(14, 23, 4, 10, kFigureSkin);
  } else {
    c.FillRect(6, 22, 3, 11, kFigureSkin);
    c.FillRect(23, 22, 3, 11, kFigureSkin);
  }
}

// Every clear pixel beside the figure becomes the outline.
void OutlineFigure(Canvas& c) {
  const Canvas before = c;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (before.Get(x, y) != kClear) continue;
      auto solid = [&](int dx, int dy) {
        const int nx = x + dx, ny = y + dy;
        return nx >= 0 && ny >= 0 && nx < c.Width() && ny < c.Height() &&
               before.Get(nx, ny) != kClear;
      };
      if (solid(-1, 0) || solid(1, 0) || solid(0, -1) || solid(0, 1)) c.Set(x, y, kFigureOutline);
    }
  }
}

Canvas Figure(int facing, int legs, Look look) {
  Canvas c(kFigureWidth, kFigureHeight, kClear);
  DrawBody(c, facing, legs, look.tunic);
  DrawHead(c, facing, look.hair);
  OutlineFigure(c);
  return c;
}

// Chips first_tile onward: each facing's three leg poses, six tiles a figure (row by row).
void PutPerson(SpriteBankData& bank, int first_tile, Look look) {
  int tile = first_tile;
  for (int facing = 0; facing < 4; ++facing) {
    for (int legs = 0; legs < kLegPoses; ++legs) {
      const Canvas figure = Figure(facing, legs, look);
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
          bank.SetChip(tile++, ChipOf(figure, 16 * column, 16 * row));
        }
      }
    }
  }
}

// Walk pattern phase x 4 + facing: phases 0 and 2 stand, 1 and 3 lift one foot each.
SpritePatternData WalkPattern(int pattern, int first_tile) {
  static constexpr int kLegsByPhase[4] = {0, 1, 0, 2};
  const int facing = pattern & 3;
  const int legs = kLegsByPhase[(pattern >> 2) & 3];
  SpritePatternData p;
  p.Fill(2, 3, static_cast<uint16_t>(first_tile + (facing * kLegPoses + legs) * kTilesPerFigure));
  return p;
}

// count patterns; the poses past the walk repeat it.
std::vector<SpritePatternData> WalkPatterns(int count, int first_tile) {
  std::vector<SpritePatternData> patterns;
  for (int p = 0; p < count; ++p) patterns.push_back(WalkPattern(p % kWalkPatterns, first_tile));
  return patterns;
}

// A person lying on the ground, two tiles wide and one high: head to the left.
Canvas Fallen(Look look) {
  Canvas c(kFigureWidth, 16, kClear);
  c.FillRect(12, 7, 12, 7, look.tunic);
  c.FillRect(24, 8, 7, 5, kTrousers);
  c.Disc(7, 10, 5, kFigureSkin);
  c.FillRect(2, 6, 5, 9, look.hair);
  OutlineFigure(c);
  return c;
}

// Patterns 20 to 23 are the pose of a fallen battle participant (after a hop and when it falls).
constexpr int kFallenPattern = 20;

void AddHero(std::map<int32_t, Bytes>& entries) {
  SpriteBankData bank(64);
  const Look hero{kHeroTunic, kHeroHair};
  PutPerson(bank, 0, hero);
  const Canvas fallen = Fallen(hero);
  bank.SetChip(kTilesPerPerson, ChipOf(fallen, 0, 0));
  bank.SetChip(kTilesPerPerson + 1, ChipOf(fallen, 16, 0));
  std::vector<SpritePatternData> patterns = WalkPatterns(128, 0);
  for (int p = kFallenPattern; p < kFallenPattern + 4; ++p) {
    patterns[static_cast<size_t>(p)] = SpritePatternData{};
    patterns[static_cast<size_t>(p)].Fill(2, 1, kTilesPerPerson);
  }
  entries[0x2002] = bank.Stored();
  entries[0x2014] = tools::SpritePatternsStored(patterns);
}

void AddTownspeople(std::map<int32_t, Bytes>& entries) {
  SpriteBankData bank(kTownsBankUnits);
  PutPerson(bank, 0, {kGreeterTunic, kTownsHair});
  PutPerson(bank, kTilesPerPerson, {kElderTunic, kFigureSkin});
  entries[kTownsChipEntry] = bank.Stored();
  std::vector<SpritePatternData> patterns = WalkPatterns(kWalkPatterns, 0);
  for (const SpritePatternData& p : WalkPatterns(kWalkPatterns, kTilesPerPerson)) {
    patterns.push_back(p);
  }
  entries[kTownsPatternEntry] = tools::SpritePatternsStored(patterns);
}

// An oval under the feet, the same for every size and the battle's markers; the set also holds
// the battle's command icons and pictures, its field cursor and the status panels' labels.
void AddShadow(std::map<int32_t, Bytes>& entries) {
  Canvas c(32, 16, kClear);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = (x + 0.5 - 16) / 11, dy = (y + 0.5 - 12) / 3.5;
      if (dx * dx + dy * dy <= 1) c.Set(x, y, kShadowInk);
    }
  }
  SpriteBankData bank(16);
  bank.SetChip(0, ChipOf(c, 0, 0));
  bank.SetChip(1, ChipOf(c, 16, 0));
  SpritePatternData oval;
  oval.Fill(2, 1, 0);
  std::vector<SpritePatternData> patterns(128, oval);
  AddBattlePictures(bank, patterns);
  entries[0x2000] = bank.Stored();
  entries[0x2001] = tools::SpritePatternsStored(patterns);
}

// The casino's sprites stand on the spot or the card they mark: the character's cell is tile
// (3, 7) of the pattern, and a table spot's centre lies 32 pixels left of that cell and 16 above
// it, at pixel (16, 96) of the pattern.
enum CasinoInk : uint8_t { kChipBlue = kCasinoInk, kChipWhite, kMarkerGold, kCasinoEdge };

// A pattern of the picture's 16 x 16 tiles from tile (column, row) onward, row by row.
SpritePatternData TilesAt(int first_tile, int column, int row, int columns, int rows) {
  SpritePatternData p;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      p.Set(column + c, row + r, static_cast<uint16_t>(first_tile + r * columns + c));
    }
  }
  return p;
}

void PutTiles(SpriteBankData& bank, int first_tile, const Canvas& c) {
  int tile = first_tile;
  for (int y = 0; y < c.Height(); y += 16) {
    for (int x = 0; x < c.Width(); x += 16) bank.SetChip(tile++, ChipOf(c, x, y));
  }
}

// An arrow pointing up at the card above the character's cell.
Canvas CardPointer() {
  Canvas c(16, 16, kClear);
  for (int y = 1; y < 9; ++y) c.FillRect(8 - y, y, 2 * y, 1, kMarkerGold);
  c.FillRect(5, 9, 6, 6, kMarkerGold);
  OutlineFigure(c);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (c.Get(x, y) == kFigureOutline) c.Set(x, y, kCasinoEdge);
    }
  }
  return c;
}

// A gold frame about the spot's centre (16, 16) of a 32 x 32 picture.
Canvas SpotMarker() {
  Canvas c(32, 32, kClear);
  c.FrameRect(5, 4, 22, 24, kCasinoEdge);
  c.FrameRect(6, 5, 20, 22, kMarkerGold);
  c.FrameRect(7, 6, 18, 20, kMarkerGold);
  c.FrameRect(8, 7, 16, 18, kCasinoEdge);
  return c;
}

// n chips piled up on the spot's centre; a winning pile shines with a gold ring.
Canvas ChipStack(int n, bool won) {
  Canvas c(32, 32, kClear);
  if (won) c.Disc(16, 18, 9, kMarkerGold);
  for (int i = 0; i < n; ++i) {
    const int y = 20 - 2 * i;
    c.Disc(16, y, 6, kCasinoEdge);
    c.Disc(16, y - 1, 6, kChipBlue);
    c.Disc(16, y - 1, 3, kChipWhite);
    c.Disc(16, y - 1, 2, kChipBlue);
  }
  return c;
}

// The roulette's ball, a white ball of 9 pixels about the tile's centre (8, 8); its blink turns
// the ball's dark fleck.
Canvas RouletteBall(bool blink) {
  Canvas c(16, 16, kClear);
  c.Disc(8, 8, 4, kCasinoEdge);
  c.Disc(8, 8, 3, kChipWhite);
  c.Set(blink ? 9 : 7, blink ? 9 : 7, kCasinoEdge);
  return c;
}

void AddCasinoSprites(std::map<int32_t, Bytes>& entries) {
  SpriteBankData bank(kCasinoBankUnits);
  std::vector<SpritePatternData> patterns;
  PutTiles(bank, 0, CardPointer());
  for (int k = 0; k < 4; ++k) patterns.push_back(TilesAt(0, 3, 7, 1, 1));
  PutTiles(bank, 1, SpotMarker());
  for (int k = 0; k < 4; ++k) patterns.push_back(TilesAt(1, 0, 5, 2, 2));
  int tile = 5;
  for (int n = 1; n <= 8; ++n) {
    PutTiles(bank, tile, ChipStack(n, false));
    PutTiles(bank, tile + 4, ChipStack(n, true));
    for (int k = 0; k < 4; ++k) patterns.push_back(TilesAt(tile + (k == 1 ? 4 : 0), 0, 5, 2, 2));
    tile += 8;
  }
  entries[kCasinoChipEntry] = bank.Stored();
  entries[kCasinoPatternEntry] = tools::SpritePatternsStored(patterns);
  SpriteBankData ball(kRouletteBallBankUnits);
  ball.SetChip(0, ChipOf(RouletteBall(false), 0, 0));
  ball.SetChip(1, ChipOf(RouletteBall(true), 0, 0));
  entries[kRouletteBallEntry] = ball.Stored();
}

}  // namespace

void SetMapColours(tools::ChipSetData& set, std::span<const ColourEntry> colours) {
  for (const ColourEntry& c : colours) set.SetColour(c.entry, c.r, c.g, c.b);
  set.SetColour(kFigureOutline, 30, 24, 24);
  set.SetColour(kFigureSkin, 246, 200, 160);
  set.SetColour(kHeroTunic, 40, 80, 200);
  set.SetColour(kHeroHair, 120, 70, 30);
  set.SetColour(kGreeterTunic, 220, 120, 30);
  set.SetColour(kElderTunic, 130, 60, 150);
  set.SetColour(kTownsHair, 40, 36, 40);
  set.SetColour(kTrousers, 70, 60, 80);
}

void SetCasinoColours(tools::ChipSetData& set) {
  set.SetColour(kCasinoInk, 50, 80, 230);
  set.SetColour(kCasinoInk + 1, 248, 248, 240);
  set.SetColour(kCasinoInk + 2, 255, 170, 0);
  set.SetColour(kCasinoInk + 3, 24, 24, 30);
}

std::map<int32_t, Bytes> FieldSpriteEntries() {
  std::map<int32_t, Bytes> entries;
  AddHero(entries);
  AddTownspeople(entries);
  AddShadow(entries);
  AddCasinoSprites(entries);
  // Extra set 0, which every map visit loads; the sample maps draw nothing with it.
  entries[0x220E] = SpriteBankData(10).Stored();
  entries[0x2213] = tools::SpritePatternsStored(std::vector(4, SpritePatternData{}));
  return entries;
}

}  // namespace zr3::sample
