// The draw routines that take over the whole play view: falling tiles over the saved view, the
// turned and zoomed composition, the lens, and the hand-over of the view to magic 186.
#include <algorithm>
#include <cstring>

#include "battle/magic/draw/draw_primitives.h"
#include "battle/magic/draw/draw_routines.h"
#include "battle/magic/draw/effect_parts.h"
#include "engine/blitters.h"
#include "engine/screen_picture.h"
#include "engine/work_areas.h"

namespace zr3 {

namespace {

constexpr int kOpaque = 255;

void Fill(const PixelView& view, uint8_t colour) {
  for (int y = 0; y < view.height; ++y) std::fill_n(view.Row(y), view.width, colour);
}

// Pieces of magic 18's composition: place, pattern and turn.
constexpr int kPieceX[] = {288, 288, 224, 352, 224, 352, 224, 352, 224, 352};
// The four tables are read with one index and must stay the same length. Entries 2 * step - 6 and
// 2 * step - 5 belong to one step, so their order is also the order of composing.
constexpr int kPieceY[] = {176, 304, 240, 240, 176, 304, 176, 176, 304, 304};
constexpr int kPiecePattern[] = {2, 3, 4, 5, 6, 7, 0, 1, 0, 1};
constexpr int kPieceTurn[] = {0, 180, 0, 180, 0, 180, 0, 270, 90, 180};
constexpr int kPieceSize = 128;

// The piece's picture, drawn alone into the work buffer, turned into dst. Every piece lies inside
// the 576 x 352 work buffer, which the sprite drawer (clipped to the screen's play view) needs.
void ComposePiece(int x, int y, int pattern, int turn, const PixelView& dst) {
  const PixelView work = MagicWorkBuffer();
  if (work.Empty() || dst.Empty()) return;
  // Clearing the buffer first keeps the piece drawn before from being turned and copied along with
  // this one.
  Fill(work, kTransparent);
  DrawPattern(x, y, kOwnSetChipBank, pattern, kOpaque, work);
  // The block starts at (x - 48, y - 112); for the first piece, placed at (272, 160), that is
  // (224, 48).
  DrawRotatedImage(x, y, kPieceSize, kPieceSize, turn, work, dst);
}

// Steps 3 to 7 compose two pieces each, entries 0 and 1 up to 8 and 9, which spreads the ten
// pieces over five calls. Any other step does nothing, which also keeps the table index in range.
void ComposeStep(int32_t step) {
  if (step < 3 || step > 7) return;
  for (int32_t i = 2 * step - 6; i <= 2 * step - 5; ++i) {
    const int x = kPieceX[i] - 16;
    const int y = kPieceY[i] - 16;
    const int pattern = kOwnSetFirstPattern + kPiecePattern[i];
    ComposePiece(x, y, pattern, kPieceTurn[i], CompositionA());
    // Flipping the lowest bit swaps the patterns of a pair, such as 0x702 and 0x703, so B gets the
    // same layout as A with the partner pictures.
    ComposePiece(x, y, pattern ^ 1, kPieceTurn[i], CompositionB());
  }
}

// The zoom falls from 5 at frame 100 to 1.2 at frame 119, stays at 1 from 120 to 175, then rises
// to 5.8 at frame 199.
double Magic018Zoom(int32_t frame) {
  if (frame < 120) return 5 - (frame - 100) * 0.2;
  if (frame <= 175) return 1;
  return 1 + (frame - 175) * 0.2;
}

}  // namespace

void DrawMagic006(MagicEffectTask& task) {
  static constexpr int kColumnStep[] = {0, 1, 2, 3, 2, 1};
  const int32_t n = task.frame;
  if (n >= 64 && n <= 69) {
    // work[2] makes the save happen once. The later calls up to frame 69 put the saved view on the
    // back surface instead, and from frame 70 the tiles are drawn over it.
    if (task.work[2] == 0) {
      SaveGameView();
      SetOverlayOnly(true);
      task.work[2] = 1;
    } else {
      RestoreGameViewTo(platform::kBackSurface);
    }
    return;
  }
  if (n < 70 || n > 129) return;
  WithBackBuffer([&](const PixelView& view) {
    RestoreGameView();
    for (int k = 0; k < 14; ++k) {
      // The last and topmost row has its own three patterns; n % 3 steps through three patterns in
      // either case.
      const int pattern = (k == 13 ? 0x700 : 0x704) + n % 3;
      // Rows lie 90 pixels apart going up, and each unit of work[1] moves them all down by 32. At
      // work[1] = 0, row 0 is at y = 16 and row 13 at -1154.
      const int64_t y = int64_t{task.work[1]} * 32 - 90 * k + 16;
      for (int i = 0; i < 5; ++i) {
        const int x = (kColumnStep[k % 6] + 1) * 16 + 128 * i;
        DrawPattern(x, y, kOwnSetChipBank, pattern, kOpaque, view);
      }
    }
  });
}

void DrawMagic018(MagicEffectTask& task) {
  const int32_t n = task.frame;
  if (n >= 64 && n <= 99) {
    // The step counts calls rather than frames. Call 0 saves the view and clears both
    // compositions, 1 and 2 put the view back, 3 to 7 compose the pieces, and later calls up to
    // frame 99 change only the counter.
    const int32_t step = task.work[2]++;
    if (step == 0) {
      SaveGameView();
      SetOverlayOnly(true);
      Fill(CompositionA(), kTransparent);
      Fill(CompositionB(), kTransparent);
    } else if (step <= 2) {
      RestoreGameViewTo(platform::kBackSurface);
    } else {
      ComposeStep(step);
    }
    return;
  }
  if (n < 100 || n > 199) return;
  task.work[7] += 1;
  // work[2] goes up on every second call, so A and B change places after two calls each.
  if (Mod(task.work[7], 2) == 1) task.work[2] += 1;
  const bool from_a = Mod(task.work[2], 2) == 1;
  // The angle is renewed from work[1] only while A is shown; B is then drawn at the last angle A
  // had, so the two appear as one object.
  if (from_a) task.work[3] = task.work[1];
  WithBackBuffer([&](const PixelView& view) {
    RestoreGameView();
    DrawTurnedView(from_a ? CompositionA() : CompositionB(), task.work[3], Magic018Zoom(n), view);
  });
}

void DrawMagic181(MagicEffectTask& task) {
  // The first call saves the view and the second puts it on the back surface; after that work[2]
  // stays at 2 and only the lens is drawn.
  if (task.work[2] == 0) {
    SetOverlayOnly(true);
    SaveGameView();
    task.work[2] = 1;
  } else if (task.work[2] == 1) {
    RestoreGameViewTo(platform::kBackSurface);
    task.work[2] = 2;
  }
  if (task.frame < 4 || task.frame > 299) return;
  // The lens reads the saved view, not the screen it draws on, so it never magnifies its own
  // earlier picture.
  WithBackBuffer([&](const PixelView& view) { DrawLens(task.work[1], GameViewSaveView(), view); });
}

// work[2] is a state set partly from outside: 1 saves the view and copies it to the composition
// area, 2 restores it to surface 3 and ends overlay-only, and 3 does nothing. State 10 restores
// the view on every call and does not change by itself.
void DrawMagic186(MagicEffectTask& task) {
  constexpr size_t kSavedBytes = 307200;
  constexpr int kWorkSurface = 3;
  switch (task.work[2]) {
    case 1: {
      SetOverlayOnly(true);
      SaveGameView();
      const PixelView a = CompositionA();
      const std::span<uint8_t> area = WorkAreaBytes(WorkArea::BuffWork);
      // The copy is longer than A's own 576 * 352 = 202752 bytes, so the room is measured from A
      // to the end of BuffWork, not by the size of the view.
      if (!a.Empty() && static_cast<size_t>(area.data() + area.size() - a.pixels) >= kSavedBytes) {
        std::memmove(a.pixels, GameViewSave, kSavedBytes);
      }
      task.work[2] = 2;
      break;
    }
    case 2:
      RestoreGameViewTo(kWorkSurface);
      task.work[2] = 3;
      SetOverlayOnly(false);
      break;
    case 10:
      RestoreGameViewTo(kWorkSurface);
      break;
    default:
      break;
  }
}

}  // namespace zr3
