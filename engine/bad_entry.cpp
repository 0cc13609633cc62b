#include "engine/bad_entry.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/blitters.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/draw_hex.h"
#include "engine/shell.h"
#include "engine/ui/font.h"
#include "engine/ui/text_renderer.h"
#include "platform/display.h"
#include "platform/text_encoding.h"

namespace zr3 {

namespace {

constexpr int kFirstCellRow = 29;
constexpr int kDigits = 4;
constexpr int kBandCells = 40;
constexpr int kLineHeight = 16;

// The entry whose box was shown last and has not been read since.
int32_t LastBadEntry = -1;

// Blanks the top band of two text lines and writes them there, when the fonts are up.
void DrawExplanation(int32_t id, const char* what) {
  if (!GothicFont.Initialised()) return;
  char file[32];
  std::snprintf(file, sizeof file, "ZR3_DT%02d.DAT", static_cast<int>(id >> 12));
  const int entry = static_cast<int>(id & 0xFFF);
  const std::string lines[2] = {
      "データファイル " + std::string(file) + " の項目 " + std::to_string(entry) +
          " が読めません。クリックで再試行",
      "Cannot read entry " + std::to_string(entry) + " of " + file + ": " + what +
          ". Click to retry.",
  };
  static constexpr std::array<uint8_t, kTileBytes> kBlack = {};
  LockSurface(1);
  for (int row = 0; row < 2; ++row) {
    for (int cx = 0; cx < kBandCells; ++cx) BlitGlyph16(cx, row, kBlack.data());
  }
  UnlockSurface();
  for (int row = 0; row < 2; ++row) {
    const std::string text = platform::Utf8ToCp932(lines[row]).value_or(lines[row]);
    LockSurface(1);
    ScreenText.DrawText(LockedPen(0, row * kLineHeight), PackedText(text.c_str()));
    UnlockSurface();
  }
}

}  // namespace

void ShowBadEntry(int32_t id, uint32_t offset, uint32_t size, const char* what) {
  // Without a display there is nothing to show and no click could ever end the wait; the
  // loader has already reported the entry on stderr.
  if (!platform::DisplayIsOpen()) return;
  // A second failure in a row would only show the same box for ever.
  if (id == LastBadEntry) {
    ProgramExitStatus = 1;
    ThrowControl(kQuitProgram);
  }
  LastBadEntry = id;
  DrawExplanation(id, what);
  const uint32_t entry = static_cast<uint32_t>(id);
  const uint32_t values[5] = {entry, entry >> 12, (entry & 0xFFF) + 1, offset, size};
  for (int row = 0; row < 5; ++row) DrawHex8(0, kFirstCellRow + row, values[row], kDigits);
  Present();
  try {
    WaitMouseClick();
  } catch (const ControlCode&) {
    // Closed instead of retried during start-up: the run never started.
    if (!StartUpFinished) ProgramExitStatus = 1;
    throw;
  }
  Present();
}

void ForgetBadEntry(int32_t id) {
  if (id == LastBadEntry) LastBadEntry = -1;
}

void ForgetLastBadEntry() {
  LastBadEntry = -1;
}

}  // namespace zr3
