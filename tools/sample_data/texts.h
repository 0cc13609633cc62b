// The sample data's name and text tables: Japanese texts written here in UTF-8 and stored in
// CP932, as the game reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/start_up_archive.h"

namespace zr3::sample {

struct SamplePlace {
  const char* name;  // UTF-8
  int column;        // world map grid cell; 0, 0 for a place the world map does not show
  int row;
};
const std::vector<SamplePlace>& SamplePlaces();

// The entries of SamplePlaces that the maps name, each map its own; the others are towns of the
// world map only.
constexpr uint16_t kVillagePlace = 0;
constexpr uint16_t kMeadowPlace = 5;
constexpr uint16_t kCardRoomPlace = 6;
constexpr uint16_t kRouletteRoomPlace = 7;
constexpr uint16_t kFloorHallPlace = 8;

// The tables in their stored layout; throws std::runtime_error when a text has no CP932 form.
tools::Bytes PlaceNameTable();
tools::Bytes ItemTextTable();
tools::Bytes MagicTextTable();
tools::Bytes MonsterTextTable();

// CP932 bytes of a UTF-8 text.
std::string Cp932(const std::string& utf8);

}  // namespace zr3::sample
