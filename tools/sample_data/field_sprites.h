// The sample data's field characters: the hero of a new game, two townspeople, the shadow under
// every character and the map's extra set, as sprite entries drawn from code.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "tools/map_builder.h"

namespace zr3::sample {

// Palette entries of the characters, inside the map chip set's colours (the chip set gives them
// their colours): an outline, skin, the hero's tunic and hair, the townspeople's tunics and hair,
// and trousers.
constexpr uint8_t kFigureOutline = 88;
constexpr uint8_t kFigureSkin = 89;
constexpr uint8_t kHeroTunic = 90;
constexpr uint8_t kHeroHair = 91;
constexpr uint8_t kGreeterTunic = 92;
constexpr uint8_t kElderTunic = 93;
constexpr uint8_t kTownsHair = 94;
constexpr uint8_t kTrousers = 95;

struct ColourEntry {
  int entry;
  uint8_t r, g, b;
};
// Gives a map's chip set its own colours and the characters' colours above.
void SetMapColours(tools::ChipSetData& set, std::span<const ColourEntry> colours);

// The townspeople's sprites: one chip entry and one pattern entry that the town's entrances load
// into these chip-bank units and pattern slots. Person k's walk patterns start at
// kTownsPatternBase + 16 k, its tiles in the bank kTownsBank.
constexpr uint16_t kTownsChipEntry = 0x2300;
constexpr uint16_t kTownsPatternEntry = 0x2301;
constexpr uint16_t kTownsBank = 384;
constexpr uint16_t kTownsBankUnits = 10;
constexpr uint16_t kTownsPatternSlot = 192;
constexpr uint16_t kTownsPatternSlots = 8;
constexpr uint16_t kTownsPatternBase = kTownsPatternSlot * 4;

// The game corner's sprites, which its rooms load after the townspeople's: the card pointer
// (patterns kCasinoPatternBase + 0..3), the roulette's spot marker (+ 4..7) and the chip stacks
// (one to eight chips, four patterns each from + 8: the stack, then the winning stack). Drawn in
// the colours kCasinoInk .. kCasinoInk + 3, which the rooms' chip sets give.
constexpr uint16_t kCasinoChipEntry = 0x2302;
constexpr uint16_t kCasinoPatternEntry = 0x2303;
constexpr uint16_t kCasinoBank = kTownsBank + kTownsBankUnits;
constexpr uint16_t kCasinoBankUnits = 6;
constexpr uint16_t kCasinoPatternSlot = kTownsPatternSlot + kTownsPatternSlots;
constexpr uint16_t kCasinoPatternSlots = 10;
constexpr uint16_t kCasinoPatternBase = kCasinoPatternSlot * 4;
constexpr uint16_t kCardPointerPatterns = kCasinoPatternBase;
constexpr uint16_t kSpotMarkerPatterns = kCasinoPatternBase + 4;
constexpr uint16_t kChipStackPatterns = kCasinoPatternBase + 8;
// Chip blue, chip white, the pointer's and marker's amber and a dark edge.
constexpr uint8_t kCasinoInk = 80;
// The roulette's ball, in the casino's colours: the wheel draws it from chips 9728 and 9729 of
// the chip work area (the ball and its blink), the first two tiles of bank unit 384, where the
// roulette room loads this entry (and its townspeople elsewhere).
constexpr uint16_t kRouletteBallEntry = 0x2304;
constexpr uint16_t kRouletteBallBank = 384;
constexpr uint16_t kRouletteBallBankUnits = 1;
void SetCasinoColours(tools::ChipSetData& set);

// Member 0's sprites, the shadow set, extra set 0 and the townspeople's sets, by entry id.
std::map<int32_t, tools::Bytes> FieldSpriteEntries();

}  // namespace zr3::sample
