/*
 * Reads, claims, fills and frees the actor records that magic effects use as sprites. The two
 * field accessors check the index, and the other functions go through them, so -1 can be passed
 * around as "no sprite". A record counts as free while its kSpriteFree bit is set: the search
 * looks for that bit, and freeing a chain sets it again.
 */
#include "battle/magic/effect_sprites.h"

#include <cstring>

#include "field/actors/actors.h"

namespace zr3 {

namespace {

using GS = GameState;
namespace F = EffectField;

constexpr int32_t kRecordCount = static_cast<int32_t>(GS::kActorSlots);
constexpr int32_t kSizeClassMask = 0x0F;
constexpr int32_t kWideLeft = 4;
constexpr int32_t kWideRight = 5;
constexpr int32_t kWideShift = 8;

bool IsRecord(int32_t index) {
  return index >= 0 && index < kRecordCount;
}

}  // namespace

int32_t SpriteField(int32_t index, size_t field) {
  return IsRecord(index) ? ActorField(static_cast<uint32_t>(index), field) : 0;
}

void SetSpriteField(int32_t index, size_t field, int32_t value) {
  if (IsRecord(index)) SetActorField(static_cast<uint32_t>(index), field, value);
}

int32_t FindFreeEffectSpriteIndex() {
  // Starts past the first 16 records, which are never handed out. The record found stays free
  // until its attributes are overwritten, so a second search before that gives the same one.
  for (int32_t k = kFirstEffectSprite; k < kRecordCount; ++k) {
    if ((SpriteField(k, F::kAttributes) & kSpriteFree) != 0) return k;
  }
  return kNoSprite;
}

void InitSpriteFromTemplate(int32_t dst, int32_t src) {
  if (!IsRecord(dst) || !IsRecord(src)) return;
  uint8_t* bytes = CurrentState.Bytes();
  // The whole record is copied, so dst also takes over src's attributes and link until the caller
  // sets them. memmove allows dst and src to be the same record.
  std::memmove(bytes + GS::Actor(static_cast<size_t>(dst)),
               bytes + GS::Actor(static_cast<size_t>(src)), GS::kActorSize);
  SetSpriteField(dst, F::kTint, 0);
  const int32_t size_class = SpriteField(dst, F::kSize) & kSizeClassMask;
  if (size_class == kWideLeft) {
    SetSpriteField(dst, F::kFineX, SpriteField(dst, F::kFineX) - kWideShift);
  } else if (size_class == kWideRight) {
    SetSpriteField(dst, F::kFineX, SpriteField(dst, F::kFineX) + kWideShift);
  }
}

int32_t FreeSpriteChain(int32_t index) {
  // A chain holds each record once at most, so 128 steps end any chain, a looping one too.
  for (int32_t step = 0; step < kRecordCount && IsRecord(index); ++step) {
    SetSpriteField(index, F::kAttributes, SpriteField(index, F::kAttributes) | kSpriteFree);
    // The next index has to be read before the link is cleared, or the rest of the chain would be
    // lost.
    const int32_t next = SpriteField(index, F::kLink);
    SetSpriteField(index, F::kLink, kNoSprite);
    index = next;
  }
  // The result equals kNoSprite, so a caller can store it back where it kept the chain's index.
  return -1;
}

}  // namespace zr3
