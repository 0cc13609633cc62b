// The save list: one text line per manual save slot, built at start-up and refreshed after each
// save, and the file side of a manual save.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/file.h"
#include "engine/ui/text_renderer.h"
#include "field/game/save_files.h"
#include "field/map/place_names.h"
#include "state/game_state.h"

namespace zr3 {

// A packed text of the line's format and its seven argument words, then the place-name field
// that the text's string argument points to. A line is never copied: its text points into it.
struct SlotLine {
  static constexpr uint32_t kArgCount = 7;
  static constexpr size_t kTextBytes = 36 + kArgCount * sizeof(uint64_t);
  static constexpr size_t kNameOffset = kTextBytes;

  uint8_t bytes[kNameOffset + kPlaceNameField + 1] = {};
  PackedText text;  // bytes as a packed text, with the kinds of its arguments
};

extern SlotLine SlotLines[kSavePages][kSaveEntries];
// 1 when the slot's file was read.
extern uint8_t SlotExists[kSavePages][kSaveEntries];

// The line of a saved image: member 0's level, the place name centred in 16 columns, and the
// file's date and time.
void FormatSlotLine(SlotLine* line, const GameState& image, const FileDosTime& date);
// Reads every manual slot into its line, pumping messages before each file.
void BuildSaveList();

enum class SaveResult { Saved, SpaceUnknown, NoSpace, Failed };
// A manual save of CurrentState into the slot, the latest copy and the suspend file, with the
// snapshot; the slot's line is refreshed. Nothing is written without room for a file.
SaveResult SaveGameToSlot(int32_t page, uint8_t entry);

}  // namespace zr3
