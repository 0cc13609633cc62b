#include "engine/bad_entry.h"

#include "engine/display.h"
#include "engine/draw_hex.h"
#include "engine/shell.h"
#include "platform/display.h"

namespace zr3 {

namespace {

constexpr int kFirstCellRow = 29;
constexpr int kDigits = 4;

}  // namespace

void ShowBadEntry(int32_t id, uint32_t offset, uint32_t size) {
  // Without a display there is nothing to show and no click could ever end the wait; the
  // loader has already reported the entry on stderr.
  if (!platform::DisplayIsOpen()) return;
  const uint32_t entry = static_cast<uint32_t>(id);
  const uint32_t values[5] = {entry, entry >> 12, (entry & 0xFFF) + 1, offset, size};
  for (int row = 0; row < 5; ++row) DrawHex8(0, kFirstCellRow + row, values[row], kDigits);
  Present();
  WaitMouseClick();
  Present();
}

}  // namespace zr3
