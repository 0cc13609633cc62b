/*
 * Turns each bucket's linked list of display nodes into one chip number in CellChip. For every
 * bucket, Collect gathers the nodes that show, bottom first, and ComposeBucket then takes the
 * cheapest route that fits: the top chip itself, a stack from GetCompositeChip, or a scratch chip
 * merged node by node. StartCompositeFrame belongs before ComposeBuckets, because emptying the
 * cache later would let composites already named in CellChip be overwritten.
 */
#include "field/view/cell_composition.h"

#include <algorithm>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/ui/select_menu.h"
#include "engine/work_areas.h"
#include "field/map/map_chips.h"

namespace zr3 {

std::array<uint32_t, kMaxBuckets> CellChip{};

namespace {

// At most this many nodes of one bucket are composed (from the last opaque one up).
constexpr int kMaxCollected = 512;
constexpr uint32_t kProbeLimit = 65536;
constexpr int kShadeRow = 12;
constexpr int kGlowRows = 16;
constexpr int kWhiteRows = 24;
constexpr uint8_t kMixingClasses = ChipClass::kMixed | ChipClass::kDarken | ChipClass::kLighten;
constexpr int kDissolveGone = 7;

struct CacheKey {
  uint32_t low;   // c1 x 65536 + c0
  uint32_t high;  // c3 x 65536 + c2
  int count;      // so that a stack ending in chip 0 is not taken for a shorter one
};
std::array<CacheKey, kCompositeChips> CacheKeys{};
int CacheCount = 0;
uint32_t ProbeCount = 0;

// ColourRampTable: the colours for luma quarters 0..3, then for luma 0.
constexpr uint8_t kColourRamp[8][5] = {
    {0, 0, 0, 0, 87},     {69, 71, 70, 70, 69}, {66, 65, 65, 65, 66}, {80, 80, 79, 79, 81},
    {67, 64, 64, 64, 67}, {75, 75, 75, 75, 64}, {0, 0, 9, 0, 0},      {0, 9, 0, 0, 0},
};
constexpr int kRampLevels = 8;

// Rises from 0 to 7 and falls back to 0 over the levels 0..15; 9 gives 6.
int Pulse(int level) {
  return level < 8 ? level : 15 - level;
}

const uint8_t* ChipPixels(uint32_t chip) {
  static constexpr auto kClear = [] {
    std::array<uint8_t, kChipBytes> clear{};
    clear.fill(kClearPixel);
    return clear;
  }();
  // Missing chip memory or a number past the end reads as a fully transparent chip, so callers
  // need no check of their own.
  if (Chip == nullptr || chip >= kChipCount) return kClear.data();
  return Chip + size_t{chip} * kChipBytes;
}

uint8_t ClassOf(uint32_t chip) {
  const std::span<uint8_t> classes = ChipAttributes();
  return chip < classes.size() ? classes[chip] : 0;
}

// Every pixel other than 16 through f.
template <typename F>
void MapPixels(uint8_t* destination, const uint8_t* source, F f) {
  for (size_t i = 0; i < kChipBytes; ++i) {
    destination[i] = source[i] == kClearPixel ? kClearPixel : f(source[i]);
  }
}

// The dissolve masks are the screen-door dither patterns: level L clears the pixels that
// pattern L draws, level 7 and above every pixel.
void Dissolve(uint8_t* destination, const uint8_t* source, int level) {
  const std::array<uint8_t, 64>& mask = DitherPatterns[std::min(level, kDissolveGone)];
  for (size_t i = 0; i < kChipBytes; ++i) {
    // The 8 x 8 mask is tiled four times over the 16 x 16 chip. Pixel 35 is row 2, column 3, and
    // so uses mask entry 19.
    const bool gone = mask[(i / 16) % 8 * 8 + i % 8] != 0;
    destination[i] = gone ? kClearPixel : source[i];
  }
}

uint8_t Grey(uint8_t p) {
  // Luma 100 gives 125; from luma 192 on the sum reaches 128 and colour 17 is used instead.
  const uint32_t v = LumaTable[p] / 32 + 122;
  return v >= 128 ? 17 : static_cast<uint8_t>(v);
}

uint8_t RampColour(int level, uint8_t p) {
  const uint32_t luma = LumaTable[p];
  return luma == 0 ? kColourRamp[level][4] : kColourRamp[level][std::min<uint32_t>(luma / 64, 3)];
}

int WhitePulseLevel(int level) {
  const uint32_t tick = GetMenuTick();
  // A tick of all ones means the level comes from the effect word. Otherwise the level moves on
  // every second tick and repeats after 32; tick 20 gives step 10 and row 5.
  return tick == 0xFFFFFFFF ? Pulse(level) : Pulse(static_cast<int>((tick >> 1) & 15));
}

// Puts lower under the chip at pixels where it is still transparent.
void FillUnder(uint8_t* chip, const uint8_t* lower) {
  for (size_t i = 0; i < kChipBytes; ++i) {
    if (chip[i] == kClearPixel) chip[i] = lower[i];
  }
}

void ComposeCacheEntry(int i, const uint32_t* chips, int count) {
  uint8_t* out = CompositeChipCache + size_t(i) * kChipBytes;
  std::memcpy(out, ChipPixels(chips[count - 1]), kChipBytes);
  bool mixing_above = false;
  for (int k = count - 2; k >= 0; --k) {
    // Stays set once a mixing chip has been passed, so all chips below it are blended. With only
    // the middle of three chips mixing, that chip is filled in under the top one and the bottom
    // chip is blended.
    mixing_above |= (ClassOf(chips[k + 1]) & kMixingClasses) != 0;
    if (mixing_above) {
      BlendChipUnder(out, ChipPixels(chips[k]));
    } else {
      FillUnder(out, ChipPixels(chips[k]));
    }
  }
}

const DisplayNode& NodeAt(int32_t n) {
  return DisplayNodes()[n];
}

bool HidesBelow(const DisplayNode& node) {
  // An effect can clear pixels and a placement can leave part of the cell uncovered, so an opaque
  // chip with either does not hide what lies below.
  return ClassOf(node.chip) == ChipClass::kOpaque && node.effect == 0 && node.placement == 0;
}

// A node's clipped part put under what the scratch chip holds.
void MergeNodePart(uint8_t* scratch, const DisplayNode& node, bool mixing) {
  std::array<uint8_t, kChipBytes> changed;
  const uint8_t* pixels = ChipPixels(node.chip);
  if (node.effect != 0) {
    ApplySpriteEffect(changed.data(), node.chip, node.effect);
    pixels = changed.data();
  }
  const int sx = node.clip[0] & 15, sy = node.clip[1] & 15;
  // A destination offset counts only where the source offset is 0. A source x of 5 copies columns
  // 5..15 to 0..10; a destination x of 5 copies columns 0..10 to 5..15.
  const int dx = sx != 0 ? 0 : node.clip[2] & 15, dy = sy != 0 ? 0 : node.clip[3] & 15;
  const int width = 16 - std::max(sx, dx), height = 16 - std::max(sy, dy);
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = pixels + (sy + row) * 16 + sx;
    uint8_t* to = scratch + (dy + row) * 16 + dx;
    for (int column = 0; column < width; ++column) {
      if (to[column] == kClearPixel) {
        to[column] = from[column];
      } else if (mixing && from[column] != kClearPixel) {
        // Nodes arrive from the top down, so the pixel already there is the upper one and picks
        // the table row.
        to[column] = BlendTable[to[column] * 256 + from[column]];
      }
    }
  }
}

// The nodes of a bucket that show: from the last opaque node without effect to the top.
struct Collected {
  std::array<int32_t, kMaxCollected> nodes;
  int count = 0;
  uint8_t classes = 0;  // of every node walked
  uint32_t marks = 0;   // effects and placements of every node walked
};

void Collect(int b, Collected& c) {
  int walked = 0;
  // The head is only an anchor, so the walk starts at its successor. The NodeCount limit ends the
  // walk even if the links form a loop.
  for (int32_t n = NodeAt(BucketHeads[b]).next; n != kNoNode && walked < NodeCount;
       n = NodeAt(n).next, ++walked) {
    if (c.count == kMaxCollected) break;
    const DisplayNode& node = NodeAt(n);
    c.classes |= ClassOf(node.chip);
    c.marks |= node.effect | node.placement;
    // Restarts the list at this node. The marks of the dropped nodes remain, so an effect on a
    // hidden node still keeps the stack out of the cache.
    if (HidesBelow(node)) c.count = 0;
    c.nodes[c.count++] = n;
  }
}

void ComposeScratch(int b, const Collected& c) {
  uint8_t* scratch = CellScratchChips + size_t(b) * kChipBytes;
  std::memset(scratch, kClearPixel, kChipBytes);
  const bool mixing = (c.classes & kMixingClasses) != 0;
  for (int k = c.count - 1; k >= 0; --k) MergeNodePart(scratch, NodeAt(c.nodes[k]), mixing);
}

void ComposeBucket(int b) {
  Collected c;
  Collect(b, c);
  if (c.count > 0 && HidesBelow(NodeAt(c.nodes[c.count - 1]))) {
    CellChip[b] = NodeAt(c.nodes[c.count - 1]).chip;
    return;
  }
  // The cache key holds chip numbers alone, so a stack with an effect or placement must not go
  // through it.
  if (c.marks == 0 && c.count >= 2 && c.count <= 4) {
    uint32_t chips[4] = {};
    for (int k = 0; k < c.count; ++k) chips[k] = NodeAt(c.nodes[k]).chip;
    const int64_t composite = GetCompositeChip(chips[0], chips[1], chips[2], chips[3], c.count);
    if (composite >= 0) {
      CellChip[b] = static_cast<uint32_t>(composite);
      return;
    }
  }
  // Reached by an empty bucket too, which gets a fully transparent scratch chip, and by a stack
  // that the full cache turned away.
  CellChip[b] = 0;
  ComposeScratch(b, c);
}

}  // namespace

void ComposeBuckets() {
  if (Chip == nullptr || DisplayNodes().empty()) return;
  for (int b = 0; b < BucketCount; ++b) ComposeBucket(b);
}

int64_t GetCompositeChip(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, int count) {
  // Each chip number gets 16 bits: chips 3 and 5 give the low word 5 x 65536 + 3. Larger numbers
  // would make different stacks share a key.
  const CacheKey key = {c1 << 16 | (c0 & 0xFFFF), c3 << 16 | (c2 & 0xFFFF), count};
  for (int i = 0; i < CacheCount; ++i) {
    ++ProbeCount;
    const CacheKey& cached = CacheKeys[i];
    if (cached.low == key.low && cached.high == key.high && cached.count == key.count) {
      return kFirstCompositeChip + i;
    }
  }
  // Tested after the search, so a full cache still serves the stacks it holds. The count limits
  // also keep ComposeCacheEntry inside the four-chip array.
  if (CacheCount == kCompositeChips || CompositeChipCache == nullptr || count < 2 || count > 4) {
    return -1;
  }
  const uint32_t chips[4] = {c0, c1, c2, c3};
  const int i = CacheCount++;
  ComposeCacheEntry(i, chips, count);
  CacheKeys[i] = key;
  return kFirstCompositeChip + i;
}

int CompositeChipCount() {
  return CacheCount;
}

uint32_t CompositeProbeCount() {
  return ProbeCount;
}

void EmptyCompositeChipCache() {
  CacheCount = 0;
  ProbeCount = 0;
}

void StartCompositeFrame() {
  // Uses the previous frame's probe count, so it has to run before the count is reset.
  if (CacheCount == kCompositeChips || ProbeCount > kProbeLimit) CacheCount = 0;
  ProbeCount = 0;
}

void ApplySpriteEffect(uint8_t* destination, uint32_t chip, uint32_t effect) {
  namespace E = SpriteEffect;
  const uint8_t* source = ChipPixels(chip);
  const int level = static_cast<int>(effect & 15);
  // Tested first because the low byte is a colour here and may contain the bits of other effects:
  // 0x457 is colour 0x57, not grey or dissolve.
  if (effect & E::kSilhouette) {
    // The dissolve value has two bits, and either of them is enough to select it.
    MapPixels(destination, source, [&](uint8_t) { return static_cast<uint8_t>(effect & 0xFF); });
  } else if (effect & E::kDissolve) {
    Dissolve(destination, source, level);
  } else if (effect & E::kGrey) {
    MapPixels(destination, source, Grey);
  } else if (effect & E::kShade) {
    MapPixels(destination, source, [](uint8_t p) { return BlendTable[kShadeRow * 256 + p]; });
  } else if (effect & E::kGlow) {
    const auto& row = RemapTables[kGlowRows + Pulse(level)];
    MapPixels(destination, source, [&](uint8_t p) { return row[p]; });
  } else if (effect & E::kColourRamp) {
    // The ramp has eight levels; the others draw the chip as it is.
    if (level < kRampLevels) {
      MapPixels(destination, source, [&](uint8_t p) { return RampColour(level, p); });
    } else {
      std::memcpy(destination, source, kChipBytes);
    }
  } else if (effect & E::kWhitePulse) {
    const auto& row = RemapTables[kWhiteRows + WhitePulseLevel(level)];
    MapPixels(destination, source, [&](uint8_t p) { return row[p]; });
  } else {
    std::memcpy(destination, source, kChipBytes);
  }
}

}  // namespace zr3
