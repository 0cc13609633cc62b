// How the sample's maps lead into one another, so that F10 starts the visit of the map the
// player is on again from its entrance.
//
// A map change writes the snapshot that F10 loads before it names the new map: the snapshot
// holds the map being left, with the leader where the change was made. So each change here
// leaves a note in that snapshot (which of its map's changes it was, in a map-local byte) and
// the switch that enters a map without clearing the view, drawing the panels or wiping in.
// Loading the snapshot then enters the old map unseen, and on its first frame the change is
// made again (by the exit's own event area, or by the map's replay area for a change made in a
// talk) without a wipe out; the new map's entry script clears the switch and it wipes in from
// its entrance as after any map change. A fresh entry clears the map-local bytes, so the note
// is only ever seen in a loaded snapshot.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/script_assembler.h"

namespace zr3::sample {

// The high byte of the system flags that holds "no view clearing, no panels and no wipe at map
// entry" (0x0800), and the map change's wipe bit that leaves the suspend file alone.
constexpr uint8_t kNoEntryWipeBits = 0x08;
constexpr uint8_t kKeepSuspendFile = 0x80;

// One of a map's changes: its number among them (1 and up), the wipe-out pattern, the new map
// and the entrance there.
struct MapChange {
  uint8_t way;
  uint8_t wipe;
  uint16_t map;
  uint8_t entrance;
};

// The change, made so that the snapshot it writes makes it again when loaded.
void WriteMapChange(tools::ScriptAssembler& as, const MapChange& change);

// An entry script that clears the switch, so that every fresh entry wipes in whichever change
// set it (the elder's story sets it too). The start script must not clear it: it also runs when
// a snapshot is loaded, before the map would wipe in.
void WriteEntryScript(tools::ScriptAssembler& as, tools::Label at);

// The replay area's script, at the label: the map's change made in a talk that the loaded
// snapshot names, if any (an exit's own event area makes its change again by itself). The area
// covers the whole block and needs no key; it comes after every other area of the map, as only
// the first area that holds the leader runs.
void WriteReplayScript(tools::ScriptAssembler& as, tools::Label at,
                       const std::vector<MapChange>& changes);
tools::EventArea ReplayArea(uint16_t block_x, uint16_t block_y, tools::Label script);

}  // namespace zr3::sample
