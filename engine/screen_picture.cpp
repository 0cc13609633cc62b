/*
 * Copies the screen picture to surfaces whole, by play view, by area or by 16-pixel cell, and runs
 * the dissolves and window transitions built on those copies. The picture's header is read afresh
 * for each operation, and its copies are clipped to the rows the buffer holds and to the screen.
 * Functions that take a surface number lock and unlock it themselves; the area and cell functions
 * and RestoreGameView draw into the surface their caller has locked. The play view can also be
 * kept in GameViewSave and put back later.
 */
#include "engine/screen_picture.h"

#include <algorithm>
#include <cstring>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/hooks.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "state/little_endian.h"

namespace zr3 {

// Nonzero makes CopyPictureView fill the play view with kViewFill instead of showing the picture
// there.
uint32_t ViewMode = 0;

namespace {

constexpr int kScreenW = static_cast<int>(ScreenWidth);
constexpr int kScreenH = static_cast<int>(ScreenHeight);
constexpr uint8_t kViewFill = 47;
constexpr int kCell = 16;
constexpr size_t kPictureHeader = 8;

// The normal play view that the save covers.
constexpr int kSaveLeft = 32;
constexpr int kSaveTop = 16;
constexpr int kSaveWidth = 576;
constexpr int kSaveHeight = 352;

// Right and bottom are exclusive. Intersecting boxes that do not meet gives an inverted box, which
// Empty also reports as empty.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

Box Intersect(Box a, Box b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

constexpr Box kScreenBox{0, 0, kScreenW, kScreenH};

// The picture as it exists: its header's width and the rows of that width that fit in the
// buffer. Pixel (x, y) is pixels[y * stride + x] for x < width, y < rows.
struct Picture {
  const uint8_t* pixels = nullptr;
  size_t stride = 0;
  int width = 0;
  int rows = 0;
  Box Extent() const { return {0, 0, width, rows}; }
};

// A picture {u32 width, u32 height, pixels} as its buffer holds it: its header's width and the
// rows of that width that fit in the buffer, both limited to the screen.
Picture PictureIn(std::span<const uint8_t> buffer) {
  Picture pic;
  if (buffer.size() < kPictureHeader) return pic;
  const uint32_t width = LoadLe32(buffer.data());
  const uint32_t height = LoadLe32(buffer.data() + 4);
  // A zero width has to leave here, as the row count below divides by it.
  if (width == 0 || height == 0) return pic;
  const size_t capacity = buffer.size() - kPictureHeader;
  pic.pixels = buffer.data() + kPictureHeader;
  // The stride stays the full header width even when the visible width is cut: an 800-wide picture
  // shows 640 columns but still steps 800 bytes per row.
  pic.stride = width;
  // Columns past the screen are never shown; rows past the buffer do not exist.
  pic.width = static_cast<int>(std::min<uint32_t>(width, kScreenW));
  // A partial last row is dropped: 100000 pixel bytes at width 640 give 156 rows, even if the
  // header says 480.
  pic.rows = static_cast<int>(std::min<size_t>({height, capacity / width, size_t{kScreenH}}));
  return pic;
}

Picture CurrentPicture() {
  return PictureIn(SubAreaBytes(ScreenPicture, kScreenPictureBytes));
}

// Copies the box of the picture to the box moved by (dx, dy) of a locked surface, clipped to
// both.
void CopyPictureBox(const PixelView& view, const Picture& pic, Box box, int dx, int dy) {
  if (view.pixels == nullptr || pic.pixels == nullptr) return;
  box = Intersect(box, pic.Extent());
  // The screen's bounds moved back into picture coordinates: with dx = 100, picture columns from
  // 540 on would land past the right edge and are cut.
  box = Intersect(box, {-dx, -dy, kScreenW - dx, kScreenH - dy});
  if (box.Empty()) return;
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(view.Row(y + dy) + box.left + dx, pic.pixels + y * pic.stride + box.left,
                box.right - box.left);
  }
}

// Copies the box of the screen picture to the same place of a locked surface.
void CopyFromPicture(const PixelView& view, Box box) {
  CopyPictureBox(view, CurrentPicture(), box, 0, 0);
}

void FillBox(const PixelView& view, Box box, uint8_t colour) {
  if (view.pixels == nullptr) return;
  box = Intersect(box, kScreenBox);
  if (box.Empty()) return;
  for (int y = box.top; y < box.bottom; ++y) {
    std::memset(view.Row(y) + box.left, colour, box.right - box.left);
  }
}

Box GameViewBox() {
  return {GameView.x, GameView.y, GameView.x + GameView.width, GameView.y + GameView.height};
}

// With GameView.y at 16, cell (2, 3) covers x 64..79 and y 64..79.
Box CellBox(int cx, int cy) {
  const int left = 32 + kCell * cx;
  const int top = GameView.y + kCell * cy;
  return {left, top, left + kCell, top + kCell};
}

void DrawWindowOnBackBuffer(Window* window, int x, int y, int columns, int rows, PackedText text) {
  LockSurface(1);
  if (LockedBits != nullptr) {
    window->SetRectAndDraw(LockedView(), x, y, columns, rows, text);
  }
  UnlockSurface();
}

// Copies between the normal play view of a locked surface and GameViewSave.
void CopyViewSave(const PixelView& view, bool to_save) {
  // The save is packed at 576 bytes per row whatever the surface's pitch, so it needs 576 * 352 =
  // 202752 bytes. Nothing is clipped here: the surface must reach x 607 and y 367.
  uint8_t* save = GameViewSave;
  if (view.pixels == nullptr || save == nullptr) return;
  for (int row = 0; row < kSaveHeight; ++row) {
    uint8_t* screen = view.Row(kSaveTop + row) + kSaveLeft;
    uint8_t* saved = save + row * kSaveWidth;
    if (to_save) {
      std::memcpy(saved, screen, kSaveWidth);
    } else {
      std::memcpy(screen, saved, kSaveWidth);
    }
  }
}

}  // namespace

void CopyPictureToSurface(int n) {
  LockSurface(n);
  CopyFromPicture(LockedView(), kScreenBox);
  UnlockSurface();
}

void CopyPictureView(int n) {
  LockSurface(n);
  if (ViewMode != 0) {
    FillBox(LockedView(), GameViewBox(), kViewFill);
  } else {
    CopyFromPicture(LockedView(), GameViewBox());
  }
  UnlockSurface();
}

void CopyPictureArea(std::span<const uint8_t> picture, int sx, int sy, int x, int y, int width,
                     int height) {
  // The offset is destination minus source, so a box cut by clipping still puts its remaining
  // pixels in their proper places.
  CopyPictureBox(LockedView(), PictureIn(picture), {sx, sy, sx + width, sy + height}, x - sx,
                 y - sy);
}

void CopyPictureCell(int cx, int cy) {
  CopyFromPicture(LockedView(), CellBox(cx, cy));
}

void CopyPictureCellMasked(int cx, int cy, const uint8_t* mask) {
  const Picture pic = CurrentPicture();
  if (LockedBits == nullptr || pic.pixels == nullptr || mask == nullptr) return;
  const Box cell = CellBox(cx, cy);
  const Box box = Intersect(Intersect(cell, kScreenBox), pic.Extent());
  for (int y = box.top; y < box.bottom; ++y) {
    // Indexed from the uncut cell, so a cell clipped at an edge still reads the mask bytes that
    // belong to its visible pixels. Mask value 16 leaves the surface pixel as it was.
    const uint8_t* mask_row = mask + (y - cell.top) * kCell;
    uint8_t* out = LockedBits + static_cast<ptrdiff_t>(y) * LockedPitch;
    const uint8_t* src = pic.pixels + y * pic.stride;
    for (int x = box.left; x < box.right; ++x) {
      if (mask_row[x - cell.left] != 16) out[x] = src[x];
    }
  }
}

void FillCell(int cx, int cy, uint8_t colour) {
  FillBox(LockedView(), CellBox(cx, cy), colour);
}

void ShowPictureScreen(bool withView) {
  // Drawn and presented twice, so that both pages end up with the same picture.
  for (int page = 0; page < 2; ++page) {
    ClearSurface(1);
    CopyPictureToSurface(1);
    if (withView) CopyPictureView(1);
    Present();
  }
}

// A k past the last pattern uses the last one; a negative k draws nothing. The 8 x 8 pattern
// repeats over the picture: pixel (10, 3) tests element 3 * 8 + 2 = 26. Unselected pixels keep
// what the surface held.
void DissolvePicture(int n, int k) {
  if (k < 0) return;
  const auto& pattern = DitherPatterns[std::min<size_t>(k, DitherPatterns.size() - 1)];
  const Picture pic = CurrentPicture();
  LockSurface(n);
  if (LockedBits != nullptr && pic.pixels != nullptr) {
    for (int y = 0; y < pic.rows; ++y) {
      const uint8_t* pattern_row = pattern.data() + (y & 7) * 8;
      uint8_t* out = LockedBits + static_cast<ptrdiff_t>(y) * LockedPitch;
      const uint8_t* src = pic.pixels + y * pic.stride;
      for (int x = 0; x < pic.width; ++x) {
        if (pattern_row[x & 7] != 0) out[x] = src[x];
      }
    }
  }
  UnlockSurface();
}

void DissolveToPicture() {
  for (int k = 0; k < static_cast<int>(DitherPatterns.size()); ++k) {
    WaitFrame();
    DissolvePicture(1, k);
    Present();
    // Started after Present and waited for at the top of the next round; the wait begun after the
    // last pattern is left for the caller's next WaitFrame.
    StartFrameWait(4);
  }
}

void TransitionWithWindows() {
  CloseAutoWindows();
  Hooks.reset_disp_work();
  for (int pass = 0; pass < 2; ++pass) {
    // The pointer is taken off before the scene is redrawn and put back last, so that it lies over
    // the windows.
    RestoreMouseCursor(1);
    if (RenderCallback) RenderCallback();
    DrawWindows();
    DrawMouseCursor(1);
    Present();
  }
}

void TransitionPresent(Window* window, int x, int y, int columns, int rows, PackedText text,
                       uint8_t autoClose) {
  if (window == nullptr) return;
  OpenWindow(window, autoClose);
  DrawWindowOnBackBuffer(window, x, y, columns, rows, text);
  DrawMouseCursor(1);
  Present();
  RestoreMouseCursor(1);
  // Drawn again after Present so that the other page holds the window too; this copy is neither
  // presented here nor given a pointer.
  DrawWindowOnBackBuffer(window, x, y, columns, rows, text);
}

// There is a single save area, so a second call replaces the first view. It covers the fixed
// normal play view, whatever GameView is.
void SaveGameView() {
  LockSurface(1);
  CopyViewSave(LockedView(), true);
  UnlockSurface();
}

void RestoreGameViewTo(int n) {
  LockSurface(n);
  CopyViewSave(LockedView(), false);
  UnlockSurface();
}

// Unlike RestoreGameViewTo, this works inside the caller's lock and leaves the surface locked.
void RestoreGameView() {
  CopyViewSave(LockedView(), false);
}

}  // namespace zr3
