// Map chips and patterns: the chip number space of the Chip work area, the class byte of every
// chip, the pattern records of the MapPat area and the composite chips built from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// The chip number space (256 bytes a chip in Chip).
constexpr int kMapChipCount = 2048;           // 0..2047: the current chip set
constexpr int kPatternCount = 1024;           // 2048..3071: pattern n's composite chip
constexpr uint16_t kFirstPatternCell = 2048;  // a cell or layer value naming pattern v - 2048
constexpr uint16_t kFirstScratchChip = 3072;  // display-list scratch chips; never in map data
// Sprite chip banks: bank unit s (16 chips, 4096 bytes) starts at chip (s + 224) x 16; the
// units end where the composite-chip cache of the display list begins.
constexpr int kBankChipBase = 224;
constexpr int kChipsPerBankUnit = 16;
constexpr size_t kBankUnitBytes = 4096;
constexpr int kBankUnits = 752;
constexpr int FirstChipOfBank(int unit) {
  return (unit + kBankChipBase) * kChipsPerBankUnit;
}

// Pixel value 16 is transparent in every chip; 11 and 12 darken, 13 and 14 lighten what lies
// below.
constexpr uint8_t kClearPixel = 16;

// Chip classes (ChipAttributes): how a chip's pixels combine with what lies below it.
namespace ChipClass {
constexpr uint8_t kMixed = 1;        // shade codes among other pixels
constexpr uint8_t kOpaque = 2;       // hides everything below
constexpr uint8_t kEmpty = 4;        // all transparent
constexpr uint8_t kDarken = 8;       // all 11 or 12
constexpr uint8_t kLighten = 16;     // all 13 or 14
constexpr uint8_t kSeeThrough = 32;  // transparent pixels, no shade code
}  // namespace ChipClass

// One class byte per chip number (the OvlChipWork area); empty until the area is allocated.
std::span<uint8_t> ChipAttributes();

uint8_t ClassifyChip(const uint8_t* pixels);
// Classes chips first .. first + count - 1 (those inside the Chip area).
void ClassifyChips(int first, int count);

// Map chips keep their shade codes at the top of the palette: 127 becomes 12, 126 11, 125 13
// and 124 14.
void ConvertMapChipShades(std::span<uint8_t> pixels);

// Puts lower under composite: a transparent composite pixel takes the lower pixel, two opaque
// pixels become BlendTable[composite][lower] (an upper shade code darkens or lightens).
void BlendChipUnder(uint8_t* composite, const uint8_t* lower);

// Pattern records: 1024 records of 48 bytes in MapPat.
constexpr size_t kPatternRecordBytes = 48;
constexpr int kPatternLayers = 14;  // layer 0 bottom .. 13 top; 0 = no layer
constexpr int kPatternFrames = 8;
constexpr size_t kPatternFlagsOffset = 30;
constexpr size_t kPatternPeriodOffset = 31;  // units of 4 frames
constexpr size_t kPatternFramesOffset = 32;
namespace PatternFlag {
constexpr uint8_t kSplit = 0x01;     // its layers 0..3 become four pieces inside another pattern
constexpr uint8_t kAnimated = 0x02;  // drawn as its current animation frame
constexpr uint8_t kFlat = 0x04;      // never split: always drawn as its composite chip
}  // namespace PatternFlag

// Fields of record p (0..1023) of the loaded table; 0 while MapPat is not allocated.
uint16_t PatternLayer(int p, int layer);
uint8_t PatternFlags(int p);
uint16_t PatternFrame(int p, int frame);

// A layer or frame value that names no chip of the map (3072 and above) becomes 0, no layer;
// reported once. Run on every pattern table as it is loaded.
void CheckPatternTable();

// One pass over the 1024 patterns in order, each into its composite chip: the top-most layer's
// chip, with every lower layer put under it (a transparent pixel takes the lower one, two
// opaque ones blend through BlendTable). A layer naming a pattern uses that pattern's composite
// as it stands, so three passes settle patterns nested three deep.
void ComposePatternChips();

// Map and sprite data that names something outside its range, and a display list that
// overflows; each kind is reported once per run.
enum class MapFault {
  CellOutside,         // a map cell naming chip 3072 or above
  LayerOutside,        // a pattern layer or animation frame naming chip 3072 or above
  WorldOutside,        // a world block table read outside the 48 x 48 grid
  SpriteOutside,       // a sprite slot, count or set outside its area
  QuadrantOutside,     // a map block loaded into no quadrant of the field map
  ActorSpriteOutside,  // a field character's sprite pattern, tile or marker outside its table
  DisplayListFull,     // a frame needing more display buckets or nodes than there are
  Count
};
void ReportMapFault(MapFault fault);

namespace detail {
// Lets every kind be reported again: the tests run one after another in a process, the game once.
void ForgetMapFaults();
}  // namespace detail

}  // namespace zr3
