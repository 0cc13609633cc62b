// The battle's pictures in the shadow set (chip bank 640 and its pattern slots): the command
// ring's icons with their two pointed variants, each command's large picture, the field cursor
// and the labels of the party status panels.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sample_data/battle_sample.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sprite_builder.h"

namespace zr3::sample {

// Commands 0 to 9 (six skill groups, move, items, attack, tactics): icon chip 128 + command,
// pointed 144 + command and 160 + command; the large picture is pattern 112 + command of the set.
constexpr int kCommandCount = 10;
constexpr int kIconChip = 128;
constexpr int kLargePicturePattern = 112;
// Where the large picture shows, from the ring's anchor (its icons' circle has its middle at
// (32 + 8, 8) from there): a square of 30 pixels in the ring above the commanded member's head,
// clear of the member, between the top icon (whose last row is 23 above the anchor) and the top
// row of the member's figure (8 below the anchor).
constexpr int kLargePictureX = 25, kLargePictureY = -22, kLargePictureSize = 30;
// The field cursor's pattern of the set.
constexpr int kFieldCursorPattern = 12;

// The colours each command's icon is drawn in: its badge and its sign.
struct IconColours {
  uint8_t badge;
  uint8_t sign;
};
constexpr IconColours CommandIconColours(int command) {
  constexpr IconColours kColours[kCommandCount] = {
      {kMonsterEye, kFigureSkin}, {kSlimeDark, kSlimeLight},  {kBatWing, kFigureSkin},
      {kHeroHair, kGreeterTunic}, {kSlime, kFigureSkin},      {kElderTunic, kGreeterTunic},
      {kSlime, kHeroHair},        {kTrousers, kGreeterTunic}, {kMonsterEye, kSlimeLight},
      {kHeroTunic, kMonsterEye}};
  return command >= 0 && command < kCommandCount ? kColours[command]
                                                 : IconColours{kFigureOutline, kSlimeLight};
}

// Puts the icons, the large pictures, the field cursor and the panel labels into the set's bank
// and patterns (128 patterns, the shadow's already in place).
void AddBattlePictures(tools::SpriteBankData& bank,
                       std::vector<tools::SpritePatternData>& patterns);

}  // namespace zr3::sample
