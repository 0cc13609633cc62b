// The sample data's floor-switch room (map 12, world block (17, 41)): a stone hall whose frame
// script runs the floor puzzle (effect 9). A mosaic of three colours lies on the puzzle's first
// floor zone and rings a tone of its own as the hero steps onto each colour; a plate by a water
// channel lays a bridge over it, and a plate before a door in the east opens the door and draws
// a leader who walks up beside the door in line with it. A mason in the meadow leads the party
// in; the warden by the hall's entrance leads it back.
#pragma once

#include <cstdint>
#include <map>

#include "tools/map_builder.h"
#include "tools/sample_data/map_changes.h"
#include "tools/script_assembler.h"

namespace zr3::sample {

// The hall's script block, chip set, block and patch block, by entry id.
std::map<int32_t, tools::Bytes> FloorPuzzleEntries();
void AddFloorPuzzleBlock(tools::WorldTableData& world);

// The mason's talk script in the meadow: the way into the hall.
void WriteFloorPuzzleMason(tools::ScriptAssembler& as, tools::Label at, const char* says);

constexpr uint16_t kFloorPuzzleMap = 12;
// The mason's way into the hall: the second of the meadow's map changes.
constexpr MapChange kMasonToHall{.way = 2, .wipe = 0, .map = kFloorPuzzleMap, .entrance = 0};
// The hall in its block: cells 8..43 x 70..93, the entrance at (10, 86) facing right.
constexpr int kFloorHallX = 8, kFloorHallY = 70, kFloorHallW = 36, kFloorHallH = 24;
constexpr int kFloorEntranceX = 10, kFloorEntranceY = 86;
// The water channel (two columns over the hall's height) and the mosaic's colours by zone value
// 1..3, as palette entries; the bridge's planks.
constexpr int kFloorChannelX = 32;
constexpr int kFloorBridgeY = 80;  // the bridge's two rows
struct FloorRgb {
  uint8_t r, g, b;
};
constexpr FloorRgb kWaterRgb = {40, 90, 170};
constexpr FloorRgb kPlankRgb = {190, 140, 80};
constexpr FloorRgb kMosaicRgb[3] = {{200, 70, 60}, {70, 170, 80}, {70, 110, 210}};
// The tone each zone value 1..3 rings (sound effect numbers).
constexpr uint16_t kZoneTones[3] = {41, 45, 48};

}  // namespace zr3::sample
