// Cell composition: each display bucket of a frame becomes the one chip that the layer renderer
// draws for its cell (the top chip when it hides the rest, a cached composite of a plain stack,
// or the bucket's scratch chip composed from the node parts); the sprite colour effects.
#pragma once

#include <array>
#include <cstdint>

#include "field/view/display_list.h"

namespace zr3 {

// The chip drawn for each bucket of the frame; 0: the bucket's scratch chip 3072 + b.
extern std::array<uint32_t, kMaxBuckets> CellChip;

// Computes CellChip for every bucket of the frame, composing scratch chips where needed.
void ComposeBuckets();

// The composite-chip cache: chips 15616 .. 16639, each a stack of two to four chips.
constexpr uint32_t kFirstCompositeChip = 15616;
constexpr int kCompositeChips = 1024;
// The cached composite of chips c0 (bottom) .. c3 (count 2..4; the absent ones 0): found, or
// composed into the next free entry; -1 when the stack is not cached and the cache is full.
// Every comparison with a cached stack counts as a probe.
int64_t GetCompositeChip(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, int count);
int CompositeChipCount();
uint32_t CompositeProbeCount();
// Count and probe count := 0.
void EmptyCompositeChipCache();
// At the start of a frame: empties the cache when it is full or the previous frame made more
// than 65,536 probes; then the probe count := 0.
void StartCompositeFrame();

// Bits of the effect word (a character's draw variant); the level is its low four bits.
namespace SpriteEffect {
constexpr uint32_t kDissolve = 0x30;
constexpr uint32_t kGrey = 0x40;
constexpr uint32_t kShade = 0x80;
constexpr uint32_t kColourRamp = 0x100;
constexpr uint32_t kGlow = 0x200;
constexpr uint32_t kSilhouette = 0x400;  // in the colour of the low byte
constexpr uint32_t kWhitePulse = 0x4000;
}  // namespace SpriteEffect

// A copy of chip (256 bytes) into destination, changed by the first effect of the word that
// applies (silhouette, dissolve, grey, shade, glow, colour ramp, white pulse); transparent
// pixels stay transparent.
void ApplySpriteEffect(uint8_t* destination, uint32_t chip, uint32_t effect);

}  // namespace zr3
