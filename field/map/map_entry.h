// The map script block's header and the hooks of a map visit: the entry that places the party
// and the map's characters, the start script run after map data is loaded, the frame script
// with the probe actor, and the field characters' own scripts.
#pragma once

#include <cstdint>

namespace zr3 {

// Fields of the map script header (u16 offsets into the block; offsets of tables and scripts
// are relative to the block).
namespace MapHeader {
constexpr uint16_t kChips = 0x00;
constexpr uint16_t kPatterns = 0x02;
constexpr uint16_t kMusic = 0x04;
constexpr uint16_t kUseScript = 0x06;
constexpr uint16_t kEntryScript = 0x0A;
constexpr uint16_t kStartScript = 0x0C;
constexpr uint16_t kFrameScript = 0x0E;
constexpr uint16_t kPlacements = 0x10;
constexpr uint16_t kActorCount = 0x12;
constexpr uint16_t kActorScripts = 0x14;
constexpr uint16_t kTalkScripts = 0x16;
constexpr uint16_t kEventAreas = 0x18;
constexpr uint16_t kEventAreaCount = 0x1A;
constexpr uint16_t kPlaceName = 0x1C;
constexpr uint16_t kSpeakerNames = 0x1E;
constexpr uint16_t kEntrances = 0x20;
}  // namespace MapHeader

// Record sizes in u16 words.
constexpr uint32_t kEntranceWords = 16;
constexpr uint32_t kPlacementWords = 9;
constexpr uint32_t kEventAreaWords = 9;
// An actor frame-script entry with bit 15 set: no script, the idle move instead.
constexpr uint16_t kNoActorScript = 0x8000;

// Header field at offset; 0 past the end of the block.
uint16_t MapHeaderField(uint16_t offset);
// Word w of record i of the table whose offset the header field names; fallback when the
// word lies past the end of the block.
uint16_t MapTableWord(uint16_t table_field, uint32_t i, uint32_t record_words, uint32_t w,
                      uint16_t fallback);
// Of count records of record_words words in the table that the header field names, how many lie
// wholly inside the block.
uint32_t MapTableRecords(uint16_t table_field, uint32_t record_words, uint32_t count);
// The map's actor count, never more than the 128 actor records.
uint32_t MapActorCount();

// Set by the field tick when the player may act this frame; cleared when the frame hook starts
// and at the start of every map visit.
extern uint8_t PlayerInControl;
// Confirm released since the last leader change.
extern uint8_t MouseClickLatch;

// Map entry, after the block is loaded: a fresh entry places the leader at the entrance
// (GameState +0x74), the map's characters from their placements, clears flags 0 to 255 and
// runs the entry script; any other EntryReason keeps the loaded positions.
void EnterMap();
// Render effect mode 0, the camera's movement box and the attribute plane for the loaded
// blocks, then the map's start script; EntryReason is 0 afterwards. The script's result.
uint32_t RunMapStartScript();
// Once a field frame: the probe actor, the message window's place, then the frame script. Its
// result is the frame's verdict.
uint32_t RunMapFrameScript();
// Once a field frame when the verdict is 0: each actor's own script or idle move.
void RunActorScripts();

// One frame of the leader's (or the probe's) walk, animated at the walking pace.
void StepLeader(uint32_t actor);

}  // namespace zr3
