/*
 * Builds each pattern's composite chip from its layers, sorts chips into classes by their pixels,
 * and prints map data faults once per kind. Layer values are read through PatternRecord, so a bad
 * index or an absent table reads as 0. CheckPatternTable rewrites bad values inside MapPat itself,
 * so it has to run before ComposePatternChips reads those records. ReportedFaults is the one piece
 * of state held here; pixels, classes and records live in shared work areas.
 */
#include "field/map/map_chips.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/work_areas.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

std::array<bool, static_cast<size_t>(MapFault::Count)> ReportedFaults{};

const uint8_t* PatternRecord(int p) {
  if (MapPat == nullptr || p < 0 || p >= kPatternCount) return nullptr;
  return MapPat + p * kPatternRecordBytes;
}

// The pixels of a chip that map data may name (0..3071), or null.
const uint8_t* MapDataChip(uint16_t v) {
  // The limit takes in 2048..3071, so a layer may name another pattern's composite as well as a
  // plain chip.
  return v < kFirstScratchChip ? Chip + size_t{v} * kChipBytes : nullptr;
}

// Clears a 16-bit field of the record that names a chip outside the map's chips.
bool ClearIfOutside(uint8_t* field) {
  if (LoadLe16(field) < kFirstScratchChip) return false;
  StoreLe16(field, 0);
  return true;
}

void ComposePattern(int p, std::array<uint8_t, kChipBytes>& out) {
  // Layers 5, 9, 0, 0 and so on give top = 1: chip 9 is copied, then chip 5 goes under it. With no
  // layers top ends at -1 and the chip stays wholly transparent.
  int top = kPatternLayers - 1;
  while (top >= 0 && PatternLayer(p, top) == 0) --top;
  out.fill(kClearPixel);
  for (int layer = top; layer >= 0; --layer) {
    const uint16_t v = PatternLayer(p, layer);
    const uint8_t* pixels = v != 0 ? MapDataChip(v) : nullptr;
    // Skips gaps between layers. If the top layer itself has no usable chip, the lower ones fill
    // the clear pixels instead.
    if (pixels == nullptr) continue;
    if (layer == top) {
      std::memcpy(out.data(), pixels, kChipBytes);
    } else {
      BlendChipUnder(out.data(), pixels);
    }
  }
}

}  // namespace

std::span<uint8_t> ChipAttributes() {
  return WorkAreaBytes(WorkArea::OvlChipWork);
}

uint8_t ClassifyChip(const uint8_t* pixels) {
  int clear = 0, darken = 0, lighten = 0;
  for (size_t i = 0; i < kChipBytes; ++i) {
    const uint8_t v = pixels[i];
    clear += v == kClearPixel;
    darken += v == 11 || v == 12;
    lighten += v == 13 || v == 14;
  }
  constexpr int kAll = static_cast<int>(kChipBytes);
  // The uniform cases come before the mixed one, because a chip made wholly of 11s also has darken
  // > 0. One with 128 pixels of 11 and 128 of 13 fills neither count and is kMixed.
  if (clear == 0 && darken == 0 && lighten == 0) return ChipClass::kOpaque;
  if (clear == kAll) return ChipClass::kEmpty;
  if (darken == kAll) return ChipClass::kDarken;
  if (lighten == kAll) return ChipClass::kLighten;
  if (darken > 0 || lighten > 0) return ChipClass::kMixed;
  return ChipClass::kSeeThrough;
}

void ClassifyChips(int first, int count) {
  const std::span<uint8_t> classes = ChipAttributes();
  if (Chip == nullptr || classes.empty()) return;
  const int begin = std::max(first, 0);
  // Summed in 64 bits so that a large count cannot overflow. The range is cut, not shifted: first
  // -4 with count 10 classes chips 0..5.
  const int end = std::min<int64_t>(int64_t{first} + count, static_cast<int64_t>(kChipCount));
  for (int n = begin; n < end; ++n) classes[n] = ClassifyChip(Chip + size_t(n) * kChipBytes);
}

// Must run before ClassifyChips, which knows shade codes only as 11..14. A second run changes
// nothing, since no result lies in 124..127.
void ConvertMapChipShades(std::span<uint8_t> pixels) {
  static constexpr uint8_t kShadeOf[4] = {14, 13, 11, 12};  // for 124..127
  for (uint8_t& v : pixels) {
    if (v >= 124 && v <= 127) v = kShadeOf[v - 124];
  }
}

void BlendChipUnder(uint8_t* composite, const uint8_t* lower) {
  for (size_t i = 0; i < kChipBytes; ++i) {
    if (composite[i] == kClearPixel) {
      composite[i] = lower[i];
    } else if (lower[i] != kClearPixel) {
      // The upper pixel picks the row: 12 over 40 reads entry 12 * 256 + 40 = 3112.
      composite[i] = BlendTable[composite[i] * 256 + lower[i]];
    }
  }
}

uint16_t PatternLayer(int p, int layer) {
  const uint8_t* record = PatternRecord(p);
  if (record == nullptr || layer < 0 || layer >= kPatternLayers) return 0;
  return LoadLe16(record + 2 * layer);
}

uint8_t PatternFlags(int p) {
  const uint8_t* record = PatternRecord(p);
  return record != nullptr ? record[kPatternFlagsOffset] : 0;
}

uint16_t PatternFrame(int p, int frame) {
  const uint8_t* record = PatternRecord(p);
  if (record == nullptr || frame < 0 || frame >= kPatternFrames) return 0;
  return LoadLe16(record + kPatternFramesOffset + 2 * frame);
}

void CheckPatternTable() {
  if (MapPat == nullptr) return;
  bool outside = false;
  for (int p = 0; p < kPatternCount; ++p) {
    uint8_t* record = MapPat + p * kPatternRecordBytes;
    for (int layer = 0; layer < kPatternLayers; ++layer) {
      // Uses |= because a short-circuiting || would leave later fields unchecked after the first
      // bad one.
      outside |= ClearIfOutside(record + 2 * layer);
    }
    for (int frame = 0; frame < kPatternFrames; ++frame) {
      outside |= ClearIfOutside(record + kPatternFramesOffset + 2 * frame);
    }
  }
  if (outside) ReportMapFault(MapFault::LayerOutside);
}

void ComposePatternChips() {
  if (Chip == nullptr || MapPat == nullptr) return;
  // Composed aside, so that a pattern naming its own composite reads it whole.
  std::array<uint8_t, kChipBytes> out;
  // A pattern naming a lower-numbered one sees this pass's composite; one naming a higher number
  // sees what the previous pass left.
  for (int p = 0; p < kPatternCount; ++p) {
    ComposePattern(p, out);
    std::memcpy(PatternChips + size_t(p) * kChipBytes, out.data(), kChipBytes);
  }
}

void ReportMapFault(MapFault fault) {
  // Indexed by enum value, so the strings must keep MapFault's order; the static_assert checks
  // their number, not their order.
  static constexpr const char* kWhat[] = {
      "map data: a map block names a chip outside the map's chips; it shows chip 0",
      "map data: a pattern names a chip outside the map's chips; that layer or frame is left "
      "out",
      "map data: a world block outside the 48 x 48 world was read; it reads as an empty block",
      "map data: a sprite slot, count or set lies outside the sprite area; it is not loaded",
      "map data: a map block was asked for outside the field map's quadrants; it is not loaded",
      "display list: a field character names a sprite pattern, tile or marker outside the "
      "sprite area; those tiles are not drawn",
      "display list: a frame needs more than 512 display buckets or 9,216 nodes; the further "
      "sprite tiles are not drawn",
  };
  static_assert(std::size(kWhat) == static_cast<size_t>(MapFault::Count));
  const size_t k = static_cast<size_t>(fault);
  if (k >= ReportedFaults.size() || ReportedFaults[k]) return;
  ReportedFaults[k] = true;
  std::fprintf(stderr, "zr3: %s\n", kWhat[k]);
}

namespace detail {

void ForgetMapFaults() {
  ReportedFaults.fill(false);
}

}  // namespace detail

}  // namespace zr3
