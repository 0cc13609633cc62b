// Effect sprites: the actor records 16-127 of the game state that running magic effects take for
// their visible parts, and the bodies of the battle's participants, addressed by record index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/actors/participants.h"
#include "state/battle_char.h"
#include "state/game_state.h"

namespace zr3 {

// The fields of an actor record as the magic effects use them.
namespace EffectField {
using GS = GameState;
constexpr size_t kCellX = GS::kActorX;
constexpr size_t kCellY = GS::kActorY;
constexpr size_t kSavedHeight = GS::kActorZ;
constexpr size_t kFacing = GS::kActorDirection;
constexpr size_t kPatternBase = GS::kActorSpriteBase;
constexpr size_t kFrame = GS::kActorPattern;
constexpr size_t kChipBank = GS::kActorTileBank;
constexpr size_t kTint = GS::kActorDrawVariant;  // tint level and cursor marks
constexpr size_t kSize = GS::kActorSizeClass;
constexpr size_t kW24 = GS::kActorArrivals;
constexpr size_t kAttributes = GS::kActorFlags;
constexpr size_t kW34 = GS::kActorWander;
constexpr size_t kW38 = GS::kActorArc;
constexpr size_t kFineX = GS::kActorFineX;
constexpr size_t kFineY = GS::kActorFineY;
constexpr size_t kHeight = GS::kActorFineZ;
constexpr size_t kW50 = GS::kActorSpeed;
constexpr size_t kW54 = GS::kActorAnimPeriod;
constexpr size_t kW58 = GS::kActorAnimCountdown;
constexpr size_t kLink = GS::kActorNextLinked;
}  // namespace EffectField

// Attribute bits.
constexpr int32_t kSpriteShadow = 0x01;
constexpr int32_t kSpriteHidden = 0x02;
constexpr int32_t kSpriteFree = 0x80;
constexpr int32_t kSpriteEffectPart = 0x400;

constexpr int32_t kNoSprite = -1;
constexpr int32_t kFirstEffectSprite = 16;

// A field of actor record index (0-127); any other index reads 0 and takes no writes.
int32_t SpriteField(int32_t index, size_t field);
void SetSpriteField(int32_t index, size_t field, int32_t value);


// The first free record among 16-127 (attribute bit 0x80 set), not marked; kNoSprite if none.
int32_t FindFreeEffectSpriteIndex();
// Makes record dst a copy of record src taken as an effect part: plain palette, and wide bodies'
// anchors corrected (size class 4 moves 8 pixels left, 5 moves 8 right).
void InitSpriteFromTemplate(int32_t dst, int32_t src);
// Frees the record and every record chained behind it, leaving their links -1; a chain that
// leaves the records or comes back on itself ends there. kNoSprite does nothing. Gives -1.
int32_t FreeSpriteChain(int32_t index);

}  // namespace zr3
