/*
 * Looks up place names and world map cells in a table of small fixed-size records and lays the
 * names out for display. Reads go through a span that is empty while the work area has no memory,
 * so lookups then find nothing. All callers share one name buffer, so each new name replaces the
 * last. The box over the field shows that buffer and closes only if its countdown is stepped every
 * drawn frame.
 */
#include "field/map/place_names.h"

#include <cstdint>
#include <cstring>

#include "engine/ui/message_loops.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"

namespace zr3 {

uint8_t PlaceNameBuffer[kPlaceNameField + 1] = "                ";

namespace {

// Three little-endian 16-bit words: name offset from the start of the area, cell column, cell row.
constexpr size_t kRecordBytes = 6;

// One line of 16 columns, frame style 0, blended anew on every draw.
constexpr WindowDesc kPlaceNameBoxDesc{
    .x = 240, .y = 80, .columns = 16, .rows = 1, .frame_style = 0, .redraw_always = 1};

std::span<const uint8_t> PlaceTable() {
  if (TownName == nullptr) return {};
  return {TownName, WorkAreaSize(WorkArea::TownName)};
}

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t off) {
  return static_cast<uint16_t>(bytes[off] | bytes[off + 1] << 8);
}

// Bytes of the name's whole characters that fit the field; a lead byte at the name's end has no
// character.
size_t FieldLength(std::span<const uint8_t> name) {
  size_t length = 0;
  while (length < name.size()) {
    const size_t step = IsSjisLeadByte(name[length]) ? 2 : 1;
    // A two-byte character is kept whole or dropped: at length 15 it would end at 17, past the
    // field.
    if (length + step > kPlaceNameField || length + step > name.size()) break;
    length += step;
  }
  return length;
}

// Fills PlaceNameBuffer with spaces and puts the name at column, or centred when column is
// kCentred; returns the name's length in the buffer.
constexpr size_t kCentred = SIZE_MAX;

size_t PutPlaceName(uint32_t place, size_t column) {
  const std::span<const uint8_t> name = PlaceName(place);
  const size_t length = FieldLength(name);
  if (column == kCentred) column = (kPlaceNameField - length) / 2;
  std::memset(PlaceNameBuffer, ' ', kPlaceNameField);
  PlaceNameBuffer[kPlaceNameField] = 0;
  // An empty name may come from a span with a null pointer, which memcpy must not receive even for
  // zero bytes.
  if (length > 0) std::memcpy(PlaceNameBuffer + column, name.data(), length);
  // The text ends right after the name, not after 16 columns: a 6-byte name centred at column 5
  // gets its zero at index 11.
  PlaceNameBuffer[column + length] = 0;
  return length;
}

}  // namespace

uint32_t PlaceRecordLimit() {
  return static_cast<uint32_t>(WorkAreaSize(WorkArea::TownName) / kRecordBytes);
}

std::span<const uint8_t> PlaceName(uint32_t place) {
  const std::span<const uint8_t> table = PlaceTable();
  if (place >= table.size() / kRecordBytes) return {};
  // Every earlier record is tested too, because nothing after the first zero offset counts as a
  // record.
  for (uint32_t i = 0; i <= place; ++i) {
    if (ReadU16(table, i * kRecordBytes) == 0) return {};  // the table ended
  }
  const size_t offset = ReadU16(table, place * kRecordBytes);
  if (offset >= table.size()) return {};
  const std::span<const uint8_t> rest = table.subspan(offset);
  const void* end = std::memchr(rest.data(), 0, rest.size());
  return rest.first(end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - rest.data())
                        : rest.size());
}

void CenterPlaceName(uint32_t place) {
  PutPlaceName(place, kCentred);
}

size_t LeftAlignPlaceName(uint32_t place) {
  return PutPlaceName(place, 0);
}

uint32_t PlaceCount() {
  const std::span<const uint8_t> table = PlaceTable();
  uint32_t count = 0;
  while (count < table.size() / kRecordBytes && ReadU16(table, count * kRecordBytes) != 0) ++count;
  return count;
}

PlaceCell PlaceCellOf(uint32_t place) {
  const std::span<const uint8_t> table = PlaceTable();
  // Only the area's size is tested here, not the table's end mark.
  if (place >= table.size() / kRecordBytes) return {0, 0};
  return {ReadU16(table, place * kRecordBytes + 2), ReadU16(table, place * kRecordBytes + 4)};
}

void ShowPlaceNameBox(uint32_t place) {
  CenterPlaceName(place);
  OpenWindow(&PlaceNameBox, 0);
  PlaceNameBox.Setup(kPlaceNameBoxDesc);
  SetWndText(&PlaceNameBox, PlaceNameBuffer);
  PlaceNameCountdown = kPlaceNameFrames;
}

void CountDownPlaceNameBox() {
  // Zero means that no box is counting down; stepping on from it would run past the closing value.
  if (PlaceNameCountdown == 0) return;
  if (--PlaceNameCountdown == 0) CloseWindow(&PlaceNameBox);
}

}  // namespace zr3
