// The draw routines' test world: the magic world with solid-colour chips in the magic's own sprite
// set, patterns whose two chips land at places that are easy to compute, known remap rows, a
// patterned back buffer, and pages built from squares to compare with what the routines drew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/magic/draw/draw_primitives.h"
#include "battle/magic/effect_sprites.h"
#include "engine/color_tables.h"
#include "engine/work_areas.h"
#include "platform/headless/headless.h"
#include "state/battle_state.h"
#include "state/little_endian.h"
#include "tests/support/magic_world.h"
#include "tests/support/pages.h"

namespace zr3 {

namespace F = EffectField;

constexpr int32_t kBank = 720;  // chips from (720 + 224) x 16
constexpr int32_t kFirstPattern = 0x700;
constexpr int kPatterns = 64;
constexpr int kCameraFineX = 16, kCameraFineY = 32;
constexpr int kCameraCellX = 1, kCameraCellY = 2;
constexpr int kOriginX = 2, kOriginY = 3;

// Pattern 0x700 + k shows chip k mod 32, all of colour 40 + k mod 32.
inline uint8_t PatternColour(int64_t pattern) {
  return static_cast<uint8_t>(40 + (pattern - kFirstPattern) % 32);
}

inline uint8_t Background(int x, int y) {
  return static_cast<uint8_t>(1 + (x + 2 * y) % 13);
}

// Paints the square [left, right) x [top, bottom) inside the play view.
inline void Square(Page& page, int64_t left, int64_t top, int64_t right, int64_t bottom,
                   uint8_t colour) {
  for (int64_t y = std::max<int64_t>(top, 16); y < std::min<int64_t>(bottom, 368); ++y) {
    for (int64_t x = std::max<int64_t>(left, 32); x < std::min<int64_t>(right, 608); ++x) {
      page[y * 640 + x] = colour;
    }
  }
}

// A pattern drawn plain at anchor (x, y): its chips land at (x - 48, y - 112) and (x, y), each
// skipped when its corner lies outside columns 16-607 or rows 0-367. mode 255 draws the colour,
// 0 to 31 the colour through that remap row.
inline void PlainPicture(Page& page, int64_t x, int64_t y, int64_t pattern, int mode = 255) {
  const uint8_t c = PatternColour(pattern);
  const uint8_t colour = mode == 255 ? c : RemapTables[mode][c];
  for (auto [left, top] : {std::pair{x - 48, y - 112}, std::pair{x, y}}) {
    if (left < 16 || left > 607 || top < 0 || top > 367) continue;
    Square(page, left, top, left + 16, top + 16, colour);
  }
}

// A pattern scaled by sx / 16 and sy / 16 with (x, y) its top-left corner: its chips cover
// [x, x + sx) x [y, y + sy) and, three chips right and seven down, [x + 3 sx, x + 4 sx) x
// [y + 7 sy, y + 8 sy). mode 255 draws the colour, 32 to 63 it through row mode - 32.
inline void ScaledPicture(Page& page, int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t pattern,
                          int mode = 255) {
  const uint8_t c = PatternColour(pattern);
  const uint8_t colour = mode == 255 ? c : RemapTables[mode - 32][c];
  Square(page, x, y, x + sx, y + sy, colour);
  Square(page, x + 3 * sx, y + 7 * sy, x + 4 * sx, y + 8 * sy, colour);
}

inline Page BackgroundPage() {
  return MakePage(Background);
}

inline ::testing::AssertionResult SameFrame(const Page& expected, const Page& actual,
                                            const std::string& name) {
  ::testing::AssertionResult result = SamePage(expected, actual);
  if (!result) {
    // Both frames as PNG files for a person to look at.
    std::vector<platform::PaletteEntry> grey(256);
    for (int i = 0; i < 256; ++i) {
      grey[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    }
    const std::string base = std::string(ZR3_BINARY_DIR) + "/magic_draw_" + name;
    platform::headless::WriteFramePng({0, expected, grey}, base + "_expected.png");
    platform::headless::WriteFramePng({0, actual, grey}, base + "_actual.png");
  }
  return result;
}

class DrawWorld : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    const size_t first_chip = (kBank + 224) * 16;
    for (size_t k = 0; k < 32; ++k) {
      std::fill_n(Chip + (first_chip + k) * 256, 256, static_cast<uint8_t>(40 + k));
      OvlChipWork[first_chip + k] = 0x20;  // drawn with colour 16 transparent
    }
    for (int p = 0; p < kPatterns; ++p) {
      uint8_t* cells = CharPat + size_t(kFirstPattern + p) * 128;
      for (int i = 0; i < 64; ++i) StoreLe16(cells + 2 * i, 0x7FF);
      StoreLe16(cells + 2 * 63, static_cast<uint16_t>(p % 32));
      StoreLe16(cells + 2 * 4, static_cast<uint16_t>(p % 32));
    }
    for (size_t r = 0; r < RemapTables.size(); ++r) {
      for (int p = 0; p < 256; ++p) RemapTables[r][p] = static_cast<uint8_t>(p + 3 * r + 1);
    }
    CurrentState.SetI32(GameState::kCameraFineX, kCameraFineX);
    CurrentState.SetI32(GameState::kCameraFineY, kCameraFineY);
    CurrentState.SetI32(GameState::kCameraX, kCameraCellX);
    CurrentState.SetI32(GameState::kCameraY, kCameraCellY);
    BattleOriginX = kOriginX;
    BattleOriginY = kOriginY;
    FillSurface(1, Background);
  }

  struct PartFields {
    int32_t x = 0, y = 0, height = 0, frame = 0, attributes = 0;
    int32_t w24 = 0, w34 = 0, w38 = 0, w50 = 0, w58 = 0, tint = 0, link = -1;
  };
  static int32_t MakePart(int32_t index, const PartFields& f) {
    SetSpriteField(index, F::kFineX, f.x);
    SetSpriteField(index, F::kFineY, f.y);
    SetSpriteField(index, F::kHeight, f.height);
    SetSpriteField(index, F::kPatternBase, kFirstPattern);
    SetSpriteField(index, F::kFrame, f.frame);
    SetSpriteField(index, F::kChipBank, kBank);
    SetSpriteField(index, F::kAttributes, f.attributes);
    SetSpriteField(index, F::kW24, f.w24);
    SetSpriteField(index, F::kW34, f.w34);
    SetSpriteField(index, F::kW38, f.w38);
    SetSpriteField(index, F::kW50, f.w50);
    SetSpriteField(index, F::kW58, f.w58);
    SetSpriteField(index, F::kTint, f.tint);
    SetSpriteField(index, F::kLink, f.link);
    return index;
  }

  // A running task of the magic with every part slot empty.
  static MagicEffectTask Task(int32_t magic, int32_t frame) {
    MagicEffectTask task;
    StartMagicTask(task, magic, &Slot(kCaster), &Slot(kEnemy), -1);
    task.frame = frame;
    task.work.fill(-1);
    return task;
  }

  static void Draw(MagicEffectTask& task) {
    MagicDrawTable[static_cast<size_t>(task.magic_id)](task);
  }

  static bool OverlayOnly() {
    return (CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kOverlayOnly) != 0;
  }

  // The play view of a page, as GameViewSave holds it.
  static std::vector<uint8_t> PlayView(const Page& page) {
    std::vector<uint8_t> view(576 * 352);
    for (int y = 0; y < 352; ++y) {
      std::copy_n(&page[(16 + y) * 640 + 32], 576, &view[y * 576]);
    }
    return view;
  }
  static std::vector<uint8_t> Bytes(const PixelView& v) {
    std::vector<uint8_t> out(size_t(v.width) * v.height);
    for (int y = 0; y < v.height; ++y) std::copy_n(v.Row(y), v.width, &out[size_t(y) * v.width]);
    return out;
  }
};

}  // namespace zr3
