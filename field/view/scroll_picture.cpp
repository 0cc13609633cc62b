#include "field/view/scroll_picture.h"

#include <algorithm>
#include <cstddef>

#include "engine/archive.h"
#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/work_areas.h"
#include "field/view/overlay.h"
#include "state/little_endian.h"

namespace zr3 {

int32_t ScrollLine = 0;
int32_t ScrollSubStep = 0;

namespace {

constexpr uint32_t kScrollPictureMode = 4;
// The view that the picture rises through: rows 96..383, filled with colour 47 by the
// picture-view copies.
constexpr int32_t kScrollViewTop = 96;
constexpr int32_t kScrollViewHeight = 288;
constexpr uint32_t kScrollViewMode = 16;
// The picture's left edge stands this far right of the view's.
constexpr int32_t kPictureColumn = 240;
constexpr int32_t kSubSteps = 4;
constexpr size_t kHeaderBytes = 8;
// A loading frame lasts three frame units.
constexpr uint16_t kLoadingFrameUnits = 3;

// The picture's height as loaded: where it stops.
int32_t PictureHeight = 0;

// The picture as the buffer holds it: rows that would lie past the buffer do not exist.
struct ScrollImage {
  const uint8_t* pixels = nullptr;
  size_t width = 0;
  int32_t rows = 0;
};

ScrollImage CurrentImage() {
  if (GameViewSave == nullptr) return {};
  const size_t width = LoadLe32(GameViewSave);
  const size_t height = LoadLe32(GameViewSave + 4);
  if (width == 0) return {};
  const size_t fit = (kGameViewSaveBytes - kHeaderBytes) / width;
  return {GameViewSave + kHeaderBytes, width, static_cast<int32_t>(std::min(height, fit))};
}

// Copies one picture row to screen row y from column left on, leaving out colour 16 and what
// lies past the screen's right edge.
void DrawPictureRow(const uint8_t* row, size_t width, int32_t left, int32_t y) {
  uint8_t* out = LockedBits + static_cast<ptrdiff_t>(y) * LockedPitch;
  const int64_t first = std::max<int64_t>(0, -int64_t{left});
  const int64_t end = std::min<int64_t>(width, int64_t{ScreenWidth} - left);
  for (int64_t c = first; c < end; ++c) {
    if (row[c] != kTransparent) out[left + c] = row[c];
  }
}

}  // namespace

bool StartScrollPicture() {
  ScrollLine = 0;
  ScrollSubStep = 0;
  PictureHeight = 0;
  GameView.y = kScrollViewTop;
  GameView.height = kScrollViewHeight;
  ViewMode = kScrollViewMode;
  const bool loaded =
      LoadEntryWithPalette(SubAreaBytes(GameViewSave, kGameViewSaveBytes), kScrollPictureEntry);
  OverlayCallback = DrawScrollPicture;
  PictureHeight = CurrentImage().rows;
  return loaded;
}

void StepScrollPicture() {
  if (++ScrollSubStep < kSubSteps) return;
  ScrollSubStep = 0;
  ++ScrollLine;
}

void DrawScrollPicture() {
  if (ScrollLine < 0) return;
  const ScrollImage image = CurrentImage();
  const int64_t view = GameView.height;
  const int64_t shown = std::min<int64_t>(ScrollLine, view / 3 + PictureHeight);
  // Picture row r stands on view row view - shown + r: rows above the view's top have risen
  // out of it, and a picture shorter than the view ends before the view's bottom.
  const int64_t first = std::max<int64_t>(0, shown - view);
  const int64_t end = std::min<int64_t>(shown, image.rows);
  LockSurface(1);
  if (LockedBits != nullptr) {
    for (int64_t r = first; r < end; ++r) {
      const int64_t y = GameView.y + view - shown + r;
      if (y < 0 || y >= int64_t{ScreenHeight}) continue;
      DrawPictureRow(image.pixels + r * image.width, image.width, GameView.x + kPictureColumn,
                     static_cast<int32_t>(y));
    }
  }
  UnlockSurface();
}

void UpdateScrollPictureWhileLoading() {
  if (GameMode != kScrollPictureMode) return;
  CopyPictureView(1);
  DrawScrollPicture();
  for (int32_t i = 0; i < kSubSteps; ++i) StepScrollPicture();
  WaitFrame();
  Present();
  StartFrameWaitCount(kLoadingFrameUnits);
}

}  // namespace zr3
