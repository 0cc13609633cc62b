// Effect sprites taken from the actor records 16-127, copied from bodies and freed by chains.
#include "battle/magic/effect_sprites.h"

#include <gtest/gtest.h>

#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using EffectSpritesTest = MagicWorld;

// Record 5 is free and record 16 is taken, so the answer 17 shows both that the search starts at
// 16 and that it gives the lowest free record. A record stops being found only once its attributes
// lose the free bit; a second search before that returns the same one.
TEST_F(EffectSpritesTest, TheFirstFreeRecordFromSixteenOnIsFound) {
  SetSpriteField(5, F::kAttributes, kSpriteFree);  // free, but not an effect record
  SetSpriteField(16, F::kAttributes, 0);
  EXPECT_EQ(FindFreeEffectSpriteIndex(), 17);
  EXPECT_EQ(Field(17, F::kAttributes), kSpriteFree) << "finding does not take it";
  LeaveFreeSprites(1);
  EXPECT_EQ(FindFreeEffectSpriteIndex(), 127);
  LeaveFreeSprites(0);
  EXPECT_EQ(FindFreeEffectSpriteIndex(), kNoSprite);
}

TEST_F(EffectSpritesTest, ACopyIsTakenWithThePlainPaletteAndWideBodiesRecentred) {
  struct Case {
    int32_t size_word, x_after;
  };
  // The low part of the size word decides the shift from the body's x of 160: 4 puts the copy 8 to
  // the left at 152, 5 puts it 8 to the right at 168, and 0x14 gives 152 just as 0x04 does.
  const Case cases[] = {{0x03, 160}, {0x04, 152}, {0x05, 168}, {0x14, 152}, {0x06, 160}};
  for (const Case& c : cases) {
    SetSpriteField(1, F::kSize, c.size_word);
    InitSpriteFromTemplate(20, 1);
    EXPECT_EQ(Field(20, F::kFineX), c.x_after) << c.size_word;
    EXPECT_EQ(Field(20, F::kFineY), 96);
    EXPECT_EQ(Field(20, F::kTint), 0);
    EXPECT_EQ(Field(20, F::kChipBank), 100);
    EXPECT_EQ(Field(20, F::kAttributes), kSpriteShadow) << "taken from the moment of the copy";
  }
  EXPECT_EQ(Field(1, F::kFineX), 160) << "the body stays where it is";
  EXPECT_EQ(Field(1, F::kTint), 22);
}

TEST_F(EffectSpritesTest, FreeingAChainFreesEveryRecordAndClearsEveryLink) {
  for (int32_t k : {20, 30, 40}) SetSpriteField(k, F::kAttributes, 0x440);
  SetSpriteField(20, F::kLink, 30);
  SetSpriteField(30, F::kLink, 40);
  EXPECT_EQ(FreeSpriteChain(20), -1);
  for (int32_t k : {20, 30, 40}) {
    // Freeing adds the free bit to what was there, 0x440 | 0x80 = 0x4C0, so the other attribute
    // bits survive.
    EXPECT_EQ(Field(k, F::kAttributes), 0x4C0) << k;
    EXPECT_EQ(Field(k, F::kLink), -1) << k;
  }
  EXPECT_EQ(FreeSpriteChain(kNoSprite), -1);
}

// With 20 and 21 linked to each other, a walk that stopped only at -1 would not return.
TEST_F(EffectSpritesTest, ChainsThatLoopOrLeaveTheRecordsEndThere) {
  SetSpriteField(20, F::kAttributes, 0);
  SetSpriteField(21, F::kAttributes, 0);
  SetSpriteField(20, F::kLink, 21);
  SetSpriteField(21, F::kLink, 20);  // a loop
  FreeSpriteChain(20);
  EXPECT_EQ(Field(20, F::kAttributes), kSpriteFree);
  EXPECT_EQ(Field(21, F::kAttributes), kSpriteFree);
  EXPECT_EQ(Field(20, F::kLink), -1);
  EXPECT_EQ(Field(21, F::kLink), -1);

  SetSpriteField(22, F::kAttributes, 0);
  // The last record is 127, so this link must end the chain instead of being followed.
  SetSpriteField(22, F::kLink, 128);  // past the records
  FreeSpriteChain(22);
  EXPECT_EQ(Field(22, F::kAttributes), kSpriteFree);
  EXPECT_EQ(Field(22, F::kLink), -1);
}

TEST_F(EffectSpritesTest, ABodyLinkOutsideTheRecordsNamesNoBody) {
  BattleChar who;
  for (int32_t link : {-1, 128, 1000}) {
    who.SetI32(BattleChar::kActorLink, link);
    EXPECT_EQ(BodyOf(who), kNoSprite) << link;
  }
  who.SetI32(BattleChar::kActorLink, 127);
  EXPECT_EQ(BodyOf(who), 127);
}

}  // namespace
}  // namespace zr3
