/*
 * Runs a wipe as a loop of presented frames, each of which tints the palette, redraws the view and
 * covers cells by a delay table. WipeIn and WipeOut both start with BeginWipe, which sets
 * ViewMode, fills MaskDispWork and picks step count and pacing; they then call WipeFrame for each
 * step and LastWipeFrame once. WipeIn counts the step up, so that delay plus step climbs out of
 * the covered range, and WipeOut counts it down. ViewMode, MaskDispWork and PaletteLevel are
 * shared globals, so BeginWipe has to come before the tinting and drawing.
 */
#include "engine/wipe.h"

#include <algorithm>
#include <cstring>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/work_areas.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr int kSteps[kWipePatterns] = {52, 38, 52, 38, 18, 18, 18, 18, 18};
constexpr int kFramesPerStep[kWipePatterns] = {1, 1, 1, 1, 2, 2, 2, 2, 2};

constexpr int kColumns = 36;
constexpr int kRows = 22;
// 851 / 36 gives 23 whole rows, so reads clamped to it stay below byte 828 of the area.
constexpr int kMaskRows = 851 / kColumns;  // rows that fit in MaskDispWork

constexpr uint32_t kFillBlack = 0x10;
constexpr uint32_t kFillWhite = 0x20;
constexpr uint32_t kFillColour = 0x40;
constexpr uint32_t kColouredModes = kFillBlack | kFillWhite | kFillColour;

constexpr int kFirstDitherIcon = 96;   // icons 96..111 of IconSheet mask the 16 dither steps
constexpr int kScrollPictureMode = 4;  // the field with the scrolling picture has no wipe cells

constexpr int kSceneFirst = 16;
constexpr int kSceneCount = 192;

// The pattern number a mode names: patterns past the table use the last.
int PatternOf(int mode) {
  return std::min(mode & 0x0F, kWipePatterns - 1);
}

uint8_t FillColourOf(uint32_t view_mode) {
  if (view_mode & kFillBlack) return 0;
  if (view_mode & kFillWhite) return 255;
  if (view_mode & kFillColour) return 0;
  return 47;
}

// The tints of a wipe: towards colour A, or with 0x40 a grey-scale picture tinted by B.
struct WipeTint {
  Colour a;
  Colour b;
  bool with_scale;
  void Apply(double f) const {
    if (with_scale) {
      TintPaletteRangeFloat(kSceneFirst, kSceneCount, f, a, b);
    } else {
      TintPaletteRange(kSceneFirst, kSceneCount, f, a);
    }
  }
};

WipeTint TintOf(uint32_t view_mode) {
  WipeTint t;
  t.a = (view_mode & kFillWhite) ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
  t.with_scale = (view_mode & kFillColour) != 0;
  t.b = t.with_scale ? Rgb(CurrentState.U8(GameState::kWipeColour),
                           CurrentState.U8(GameState::kWipeColour + 1),
                           CurrentState.U8(GameState::kWipeColour + 2))
                     : Rgb(255, 255, 255);
  return t;
}

// What both wipes share: the view mode, the cell order, the step count and its pacing.
struct WipeSetup {
  int steps;
  uint16_t frames_per_step;
  WipeTint tint;
  bool draw_cells;
};

WipeSetup BeginWipe(int mode, int frames, int pattern) {
  ViewMode = static_cast<uint32_t>(mode) & 0xF0;
  Hooks.reset_disp_work();
  BuildWipePattern(pattern);
  const int p = PatternOf(mode);
  WipeSetup w;
  w.frames_per_step = static_cast<uint16_t>(kFramesPerStep[p]);
  // The first wait uses the table's pacing even for coloured modes; their 0 applies to the waits
  // started later in WipeFrame.
  StartFrameWait(w.frames_per_step);
  w.steps = kSteps[p];
  if (ViewMode & kColouredModes) {
    w.steps = frames;
    w.frames_per_step = 0;
  }
  w.steps = std::max(w.steps, 1);  // a wipe of no steps would divide by zero
  w.tint = TintOf(ViewMode);
  // With all three bits set (0x70) WipeFrame only tints and draws neither view nor cells;
  // LastWipeFrame still draws both.
  w.draw_cells = (ViewMode & kColouredModes) != kColouredModes;
  return w;
}

void WipeFrame(const WipeSetup& w, int step, double f) {
  w.tint.Apply(f);
  RestoreMouseCursor(1);
  if (w.draw_cells) {
    if (RenderCallback) RenderCallback();
    DrawWipeStep(step);
  }
  WaitFrame();
  Present();
  UpdatePalette();
  // Started right after presenting, so the next frame's tinting and drawing fall inside its own
  // wait.
  StartFrameWait(w.frames_per_step);
  Hooks.step_scroll_picture();
}

void LastWipeFrame(int step) {
  RestoreMouseCursor(1);
  if (RenderCallback) RenderCallback();
  DrawWipeStep(step);
  WaitFrame();
  Present();
  UpdatePalette();
  Hooks.step_scroll_picture();
  Hooks.reset_disp_work();
}

}  // namespace

void BuildWipePattern(int p) {
  uint8_t* mask = MaskDispWork;
  if (mask == nullptr) return;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      // 47 is the highest covered value, so patterns 4 and up start covered and change all cells
      // together. Pattern 0 gives 13 at column 0 and 48 at column 35, so the right edge opens
      // first as the step rises.
      int delay = 47;
      switch (p) {
        case 0:
          delay = 13 + c;
          break;
        case 1:
          delay = 27 + r;
          break;
        case 2:
          delay = 48 - c;
          break;
        case 3:
          delay = 48 - r;
          break;
        default:
          break;
      }
      mask[r * kColumns + c] = static_cast<uint8_t>(delay);
    }
  }
}

void DrawWipeStep(int s) {
  if (GameMode == kScrollPictureMode) return;
  const uint8_t* mask = MaskDispWork;
  if (mask == nullptr) return;
  const int rows = std::clamp(GameView.height / 16, 0, kMaskRows);
  LockSurface(1);
  if (LockedBits != nullptr) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        // With ViewMode 0, a cell of delay 13 is covered through step 34 (v 47), dithered from
        // step 35 (v 48, icon 96) to step 50 (v 63, icon 111) and left alone from step 51. Other
        // modes go from filled to open without a dither.
        const int v = (mask[r * kColumns + c] + s) & 0xFF;
        if (ViewMode != 0) {
          if (v < 48) FillCell(c, r, FillColourOf(ViewMode));
        } else if (v < 48) {
          CopyPictureCell(c, r);
        } else if (v < 64 && IconSheet != nullptr) {
          CopyPictureCellMasked(c, r, IconSheet + (v - 48 + kFirstDitherIcon) * 256);
        }
      }
    }
  }
  UnlockSurface();
}

void WipeIn(int mode, int frames) {
  const WipeSetup w = BeginWipe(mode, frames, PatternOf(mode));
  const int n = w.steps;
  PaletteLevel = 0;
  w.tint.Apply(1.0);
  UpdatePalette();
  for (int i = 0; i <= n; ++i) {
    PaletteLevel = 16 * i / n;
    // The level rises while the tint fades: with n = 52, step 13 gives level 4 and tint 0.75.
    WipeFrame(w, i, static_cast<double>(n - i) / n);
  }
  LastWipeFrame(n + 1);
  PaletteLevel = 16;
}

void WipeOut(int mode, int frames) {
  int pattern = PatternOf(mode);
  if (pattern <= 3) pattern ^= 2;  // the cells close in the opposite order
  const WipeSetup w = BeginWipe(mode, frames, pattern);
  const int n = w.steps;
  if (n != 1) {
    PaletteLevel = 16;
    w.tint.Apply(0.0);
    UpdatePalette();
  }
  for (int i = n, k = 0; i >= 0; --i, ++k) {
    // The minimum keeps the level from rising when a one-step wipe, which does not reset it to 16,
    // starts from a lower one.
    PaletteLevel = std::min(PaletteLevel, 16 * i / n);
    WipeFrame(w, i, static_cast<double>(k) / n);
  }
  // At step 0 a cell of delay 48 is still dithered; -1 brings it to 47, so the wipe ends with it
  // covered too.
  LastWipeFrame(-1);
}

}  // namespace zr3
