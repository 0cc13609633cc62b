// Place names: the place-name table in the TownName work area, the shared name buffer that
// the save list, the place-name box and the camp menu show, and the place-name box that a
// script opens over the field for a while.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// Sixteen characters and a terminating zero.
constexpr size_t kPlaceNameField = 16;
extern uint8_t PlaceNameBuffer[kPlaceNameField + 1];

// The most records that the table area can hold (6 bytes each).
uint32_t PlaceRecordLimit();

// The name of a place: its bytes up to the terminating zero (or the end of the area); empty
// when the table ends before the place or its name lies outside the area.
std::span<const uint8_t> PlaceName(uint32_t place);

// Fills PlaceNameBuffer with 16 spaces and puts the place's name, with its terminating zero, at
// column (16 - length) / 2. Names longer than 16 bytes are cut at a character boundary.
void CenterPlaceName(uint32_t place);
// The same with the name at column 0; returns the name's length in the buffer.
size_t LeftAlignPlaceName(uint32_t place);

// A place record's cell of the world map grid.
struct PlaceCell {
  uint16_t column;
  uint16_t row;
};
// The records before the table's end (the first record whose name offset is 0), within the area.
uint32_t PlaceCount();
// The cell of a record below PlaceCount().
PlaceCell PlaceCellOf(uint32_t place);

// Drawn field frames that the place-name box stays open.
constexpr uint32_t kPlaceNameFrames = 180;

// Opens PlaceNameBox at (240, 80) with the place's name centred in it, for kPlaceNameFrames
// drawn field frames.
void ShowPlaceNameBox(uint32_t place);

// One drawn field frame of the box: a running countdown goes down and closes the box at 0.
void CountDownPlaceNameBox();

}  // namespace zr3
