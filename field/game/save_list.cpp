/*
 * Keeps a table of finished text lines, one for each page and entry, in step with the files on
 * disk. BuildSaveList fills the whole table and SaveGameToSlot renews one line; both go through
 * RefreshSlotLine, which reads the file back instead of using the live state. A line's text points
 * into its own bytes, so lines are filled in place.
 */
#include "field/game/save_list.h"

#include <cstring>

#include "engine/shell.h"

namespace zr3 {

SlotLine SlotLines[kSavePages][kSaveEntries];
uint8_t SlotExists[kSavePages][kSaveEntries];

namespace {

using GS = GameState;

constexpr char kSlotFormat[] = "L%.%d2 %$16%s  %d4-%d2-%d2 %d2:%d2 ";
constexpr char kEmptySlot[] = "--- ----------------  ---------- --:--";
static_assert(sizeof(kSlotFormat) + SlotLine::kArgCount * sizeof(uint64_t) == SlotLine::kTextBytes);
static_assert(sizeof(kEmptySlot) <= SlotLine::kTextBytes);

void RefreshSlotLine(int32_t page, uint8_t entry) {
  static GameState image;
  FileDosTime date;
  SlotLine& line = SlotLines[page][entry];
  // A failed load leaves the static image holding an earlier slot's data, so image and date are
  // used only when read is true.
  const bool read = LoadSaveImage(&image, &date, page, entry);
  if (read) {
    FormatSlotLine(&line, image, date);
  } else {
    std::memcpy(line.bytes, kEmptySlot, sizeof(kEmptySlot));
    line.text = PackedText(line.bytes);
  }
  SlotExists[page][entry] = read ? 1 : 0;
}

}  // namespace

void FormatSlotLine(SlotLine* line, const GameState& image, const FileDosTime& date) {
  CenterPlaceName(image.U32(GS::kPlaceName));
  uint8_t* name = line->bytes + SlotLine::kNameOffset;
  // PlaceNameBuffer is refilled for each line, so the name is copied behind the text area, out of
  // reach of the packing below.
  std::memcpy(name, PlaceNameBuffer, sizeof(PlaceNameBuffer));
  const TextArg args[SlotLine::kArgCount] = {image.U16(GS::Member(0) + BattleChar::kLevel),
                                             StringArg(name),
                                             date.year,
                                             date.month,
                                             date.day,
                                             date.hour,
                                             date.minute};
  line->text = PackText(line->bytes, SlotLine::kTextBytes,
                        reinterpret_cast<const uint8_t*>(kSlotFormat), args, SlotLine::kArgCount);
}

void BuildSaveList() {
  for (int32_t page = 0; page < kSavePages; ++page) {
    for (uint8_t entry = 0; entry < kSaveEntries; ++entry) {
      PumpMessages();
      RefreshSlotLine(page, entry);
    }
  }
}

SaveResult SaveGameToSlot(int32_t page, uint8_t entry) {
  if (page < 0 || page >= kSavePages || entry >= kSaveEntries) return SaveResult::Failed;
  const std::optional<uint64_t> free_bytes = SaveDiskFreeSpace();
  if (!free_bytes) return SaveResult::SpaceUnknown;
  if (!EnoughSpaceForSave(free_bytes)) return SaveResult::NoSpace;
  // Set before the write so that the file itself records its slot.
  CurrentState.SetU32(GS::kEntryReason, kImageEntry);
  CurrentState.SetU32(GS::kLastSaveEntry, entry);
  CurrentState.SetU32(GS::kLastSavePage, static_cast<uint32_t>(page));
  // A failed slot write skips the latest copy; the suspend file is written either way and does not
  // affect the result.
  const bool saved = WriteStateFile(CurrentState, page, entry) &&
                     WriteStateFile(CurrentState, 0, kLatestCopyEntry);
  WriteSuspendData(true);
  RefreshSlotLine(page, entry);
  return saved ? SaveResult::Saved : SaveResult::Failed;
}

}  // namespace zr3
