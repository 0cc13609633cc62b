// The draw routines that paint effect parts, as golden frames of solid-colour chips: where each
// picture lands, at which scale and level, in which order, and which parts are left out.
#include <gtest/gtest.h>

#include "battle/magic/draw/draw_routines.h"
#include "engine/blitters.h"
#include "tests/battle/magic/draw/draw_world.h"

namespace zr3 {
namespace {

using PartDrawsTest = DrawWorld;

TEST_F(PartDrawsTest, TheDrawTableNamesEachRoutineForItsIdsAndNothingElse) {
  const std::pair<MagicTaskRoutine, std::vector<int>> rows[] = {
      {DrawMagic002, {2}},
      {DrawMagic006, {6}},
      {DrawMagic010, {10, 12}},
      {DrawMagic014, {14}},
      {DrawMagic018, {18}},
      {DrawMagic022, {22}},
      {DrawMagic025, {25, 26, 27, 28, 29, 30}},
      {DrawMagic065, {65, 193}},
      {DrawMagic078, {78}},
      {DrawMagic084, {84}},
      {DrawMagic086, {86}},
      {DrawMagic168, {168}},
      {DrawMagic177, {177}},
      {DrawMagic178, {178, 179, 180}},
      {DrawMagic181, {181}},
      {DrawMagic186, {186}},
  };
  std::vector<MagicTaskRoutine> expected(200, NullHandler);
  for (const auto& [routine, ids] : rows) {
    for (int id : ids) expected[id] = routine;
  }
  for (int id = 0; id < 200; ++id) EXPECT_EQ(MagicDrawTable[id], expected[id]) << "id " << id;
}

// Magic 2: size by w34 (16, 48, 16, 19, 22), level 255 or w58 / 2, the second picture
// (pattern base + (w38 - 1) / 2) over the first; bit 0x40 leaves out the first, 0x400 the second.
TEST_F(PartDrawsTest, Magic002DrawsEachPartScaledWithItsSecondPicture) {
  MagicEffectTask task = Task(2, 10);
  task.work[1] =
      MakePart(20, {.x = 200, .y = 240, .height = 8, .frame = 1, .w34 = 3, .w38 = 5, .w58 = 255});
  task.work[2] =
      MakePart(21, {.x = 300, .y = 200, .frame = 3, .attributes = 0x400, .w34 = 1, .w58 = 80});
  task.work[3] = MakePart(
      22, {.x = 400, .y = 300, .frame = 4, .attributes = 0x40, .w34 = 4, .w38 = 12, .w58 = 255});
  task.work[4] =
      MakePart(23, {.x = 250, .y = 300, .frame = 5, .attributes = 0x440, .w34 = 0, .w58 = 255});
  task.work[7] = MakePart(24, {.x = 100, .y = 340, .frame = 6, .w34 = 0, .w38 = 1, .w58 = 255});
  Draw(task);

  Page expected = BackgroundPage();
  // x = fine x - 4 s - camera x + 32, y = fine y - 8 s - height - camera y + 32.
  ScaledPicture(expected, 200 - 76 + 16, 240 - 152 - 8, 19, 19, 0x701);
  ScaledPicture(expected, 200 - 76 + 16, 240 - 152 - 8, 19, 19, 0x702);
  ScaledPicture(expected, 300 - 192 + 16, 200 - 384, 48, 48, 0x703, 40);
  ScaledPicture(expected, 400 - 88 + 16, 300 - 176, 22, 22, 0x705);
  ScaledPicture(expected, 100 - 64 + 16, 340 - 128, 16, 16, 0x706);
  ScaledPicture(expected, 100 - 64 + 16, 340 - 128, 16, 16, 0x700);
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "002"));
}

// Magic 22: size by w34 (9, 16, 22) at the battle field's origin place; the second picture
// (pattern base + w38) at (-6 s, -7 s) after the first at (-4 s, -8 s).
TEST_F(PartDrawsTest, Magic022DrawsEachPartAtTheOriginPlace) {
  MagicEffectTask task = Task(22, 100);
  task.work[1] = MakePart(30, {.x = 200, .y = 200, .height = 4, .frame = 1, .w34 = 0, .w38 = 3});
  task.work[2] = MakePart(31, {.x = 400, .y = 320, .frame = 2, .attributes = 0x400, .w34 = 2});
  task.work[6] =
      MakePart(32, {.x = 300, .y = 380, .frame = 2, .attributes = 0x40, .w34 = 1, .w38 = 5});
  Draw(task);

  // The origin place: fine x - 16 (2 - 3), fine y - height - 16 (3 - 2).
  Page expected = BackgroundPage();
  ScaledPicture(expected, 216 - 36, 180 - 72, 9, 9, 0x701);
  ScaledPicture(expected, 216 - 54, 180 - 63, 9, 9, 0x703);
  ScaledPicture(expected, 416 - 88, 304 - 176, 22, 22, 0x702);
  ScaledPicture(expected, 316 - 96, 364 - 112, 16, 16, 0x705);
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "022"));
}

// The routines of one scaled picture per part: where it lands, its scale and its level; a part
// with bit 0x40 is left out.
TEST_F(PartDrawsTest, SingleScaledPartsLandWithTheirScaleAndLevel) {
  struct Case {
    const char* name;
    int32_t magic;
    int slot;  // work word, or -1 for the task's sprite
    PartFields part;
    int64_t x, y, sx, sy;
    int mode;
  };
  const Case cases[] = {
      // 65: s = min(w24 / 8 + 16, 32), level w58 / 2, at fine + 48 - (4 s, 8 s) - camera.
      {"065_cap",
       65,
       2,
       {.x = 300, .y = 300, .height = 10, .frame = 1, .w24 = 200, .w58 = 100},
       300 + 48 - 128 - 16,
       300 - 10 + 48 - 256 - 32,
       32,
       32,
       50},
      {"193_small",
       193,
       2,
       {.x = 300, .y = 200, .frame = 2, .w24 = 15, .w58 = 255},
       300 + 48 - 68 - 16,
       200 + 48 - 136 - 32,
       17,
       17,
       255},
      // 84: sx = w50 / 4 by 16, level w58, at fine x + (12 - sx) 4, 80 above.
      {"084",
       84,
       1,
       {.x = 200, .y = 250, .height = 6, .frame = 3, .w50 = 50, .w58 = 40},
       200 - 16,
       250 - 6 - 32 - 80,
       12,
       16,
       40},
      {"084_narrow",
       84,
       1,
       {.x = 200, .y = 250, .frame = 3, .w50 = 19, .w58 = 255},
       200 + 32 - 16,
       250 - 32 - 80,
       4,
       16,
       255},
      // 86: natural size, level w58, 16 left of and 80 above the camera place.
      {"086_last",
       86,
       8,
       {.x = 500, .y = 330, .height = 2, .frame = 4, .w58 = 255},
       500 - 16 - 16,
       330 - 2 - 32 - 80,
       16,
       16,
       255},
      // 168 and 178: s = w24, the tint as level, the origin place moved by (-4 s, -4 s).
      {"168_sixth",
       168,
       6,
       {.x = 250, .y = 250, .height = 3, .frame = 5, .w24 = 20, .tint = 35},
       250 + 16 - 80,
       250 - 3 - 16 - 80,
       20,
       20,
       35},
      {"179",
       179,
       -1,
       {.x = 400, .y = 200, .frame = 6, .w24 = 12, .tint = 255},
       400 + 16 - 48,
       200 - 16 - 48,
       12,
       12,
       255},
  };
  for (const Case& c : cases) {
    FillSurface(1, Background);
    MagicEffectTask task = Task(c.magic, 50);
    const int32_t part = MakePart(40, c.part);
    (c.slot < 0 ? task.sprite : task.work[c.slot]) = part;
    Draw(task);
    Page expected = BackgroundPage();
    ScaledPicture(expected, c.x, c.y, c.sx, c.sy, kFirstPattern + c.part.frame, c.mode);
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), c.name)) << c.name;

    FillSurface(1, Background);
    SetSpriteField(part, F::kAttributes, 0x40);
    Draw(task);
    EXPECT_TRUE(SameFrame(BackgroundPage(), SurfacePage(1), std::string(c.name) + "_skipped"));
  }
  // Magic 168 draws the first six parts only.
  FillSurface(1, Background);
  MagicEffectTask task = Task(168, 50);
  task.work[7] = MakePart(41, {.x = 250, .y = 250, .frame = 5, .w24 = 20, .tint = 255});
  Draw(task);
  EXPECT_TRUE(SameFrame(BackgroundPage(), SurfacePage(1), "168_seventh"));
}

// Magics 10 and 12: from frame 161 every part along the three chains, plain at the camera place;
// a part with bit 0x40 is left out but its chain goes on, and a chain that comes back on itself
// ends.
TEST_F(PartDrawsTest, Magic010DrawsItsChainsFromFrame161) {
  MagicEffectTask task = Task(12, 160);
  task.work[1] = MakePart(40, {.x = 200, .y = 250, .frame = 1, .link = 41});
  MakePart(41, {.x = 300, .y = 250, .frame = 2, .attributes = 0x40, .link = 42});
  MakePart(42, {.x = 400, .y = 260, .height = 20, .frame = 3});
  task.work[2] = MakePart(45, {.x = 250, .y = 340, .frame = 4, .link = 46});
  MakePart(46, {.x = 450, .y = 340, .frame = 5, .link = 45});
  Draw(task);
  EXPECT_TRUE(SameFrame(BackgroundPage(), SurfacePage(1), "010_early"));

  task.frame = 161;
  task.magic_id = 10;
  Draw(task);
  Page expected = BackgroundPage();
  for (auto [x, y, pattern] :
       {std::tuple{200, 250, 0x701}, {400, 240, 0x703}, {250, 340, 0x704}, {450, 340, 0x705}}) {
    PlainPicture(expected, x - 16 + 32, y - 32 + 16, pattern);
  }
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "010"));
}

// Magic 14: the parts at or above the main part's line, then (while the main part has bit 0x40)
// its big picture in the middle of the view with its copies, then the parts below; the eight
// parts whatever their attribute bits.
TEST_F(PartDrawsTest, Magic014DrawsTheBigPictureBetweenThePartsBehindAndInFront) {
  MagicEffectTask task = Task(14, 100);
  task.sprite = MakePart(50, {.y = 200, .frame = 0, .attributes = 0x442, .w34 = 4, .w38 = 3});
  task.work[1] = MakePart(51, {.x = 220, .y = 200, .frame = 1});
  task.work[2] = MakePart(52, {.x = 240, .y = 201, .height = 1, .frame = 2, .attributes = 0xC2});
  task.work[8] = MakePart(53, {.x = 400, .y = 100, .frame = 3, .attributes = 0x40});
  Draw(task);

  // Frame 0: s = w34 + 16 = 20, w38 := 4, pattern base + 4 mod 6 + 4, level 255, at
  // x = (72 - 20) 8 / 2 + 32 = 240, y = (44 - 20) 8 = 192.
  EXPECT_EQ(SpriteField(50, F::kW38), 4);
  Page expected = BackgroundPage();
  PlainPicture(expected, 220 + 16, 200 - 16, 0x701);
  PlainPicture(expected, 400 + 16, 100 - 16, 0x703);
  ScaledPicture(expected, 240, 192, 20, 20, 0x708);
  PlainPicture(expected, 240 + 16, 200 - 16, 0x702);
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "014"));

  // Frame 7 near its end: level clamp((200 - 190) / 5, 0, 3) = 2 and, as frame 6, five copies,
  // each 8 left, 48 up, 2 larger, pattern offset (previous - 2) mod 4. The expected picture comes
  // from the scaled drawer at these places.
  FillSurface(1, Background);
  task.frame = 190;
  SetSpriteField(50, F::kFrame, 7);
  SetSpriteField(50, F::kW38, 4);
  task.work[1] = task.work[2] = task.work[8] = -1;
  Draw(task);
  expected = BackgroundPage();
  const PixelView page{expected.data(), 640, 480, 640};
  int offset = 5 % 4;
  for (int k = 0; k < 6; ++k) {
    const int s = 20 + 2 * k;
    uint16_t cells[64];
    for (int i = 0; i < 64; ++i) cells[i] = LoadLe16(CharPat + (0x700 + offset) * 128 + 2 * i);
    DrawSpriteTilesScaled((72 - 20) * 8 / 2 + 32 - 8 * k, (48 - 20) * 8 - 48 * k, 16, 16, s, s,
                          (kBank + 224) * 16, cells, 2, page);
    offset = (offset + 2) % 4;
  }
  EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "014_frame7"));
}

// Frame 7's level falls as the task nears frame 200: clamp((200 - frame) / 5, 0, 3).
TEST_F(PartDrawsTest, Magic014FadesItsLastPictureOverTheFramesBefore200) {
  MagicEffectTask task = Task(14, 0);
  task.sprite = MakePart(50, {.y = 200, .frame = 7, .attributes = 0x442, .w34 = 4});
  const std::pair<int32_t, int> levels[] = {{184, 3}, {185, 3}, {186, 2}, {190, 2},
                                            {191, 1}, {195, 1}, {196, 0}, {200, 0}};
  for (const auto& [frame, level] : levels) {
    SCOPED_TRACE(frame);
    FillSurface(1, Background);
    task.frame = frame;
    SetSpriteField(50, F::kFrame, 7);
    SetSpriteField(50, F::kW38, 0);
    Draw(task);
    Page expected = BackgroundPage();
    const PixelView page{expected.data(), 640, 480, 640};
    int offset = 1;  // w38 + 1 mod 4
    for (int k = 0; k < 6; ++k) {
      const int s = 20 + 2 * k;
      uint16_t cells[64];
      for (int i = 0; i < 64; ++i) cells[i] = LoadLe16(CharPat + (0x700 + offset) * 128 + 2 * i);
      DrawSpriteTilesScaled((72 - 20) * 8 / 2 + 32 - 8 * k, (48 - 20) * 8 - 48 * k, 16, 16, s, s,
                            (kBank + 224) * 16, cells, level, page);
      offset = (offset + 2) % 4;
    }
    EXPECT_TRUE(SameFrame(expected, SurfacePage(1), "014_level_" + std::to_string(frame)));
  }
}

}  // namespace
}  // namespace zr3
