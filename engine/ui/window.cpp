/*
 * Draws framed text windows, icons, a value box and sprite pictures into 8-bit images, clipped to
 * the screen. A window's geometry is kept in units that the frame code turns into pixels; drawing
 * lays down the frame first and the text over it. Frames and translucent boxes blend with the
 * pixels already in the view, so the scene has to be painted before them. FrameCache is one
 * screen-sized image shared by the windows, each keeping its blended frame at its own screen
 * position. A cached frame therefore includes the scene that was under it, and frame_cached must
 * be cleared when that scene changes.
 */
#include "engine/ui/window.h"

#include <algorithm>
#include <cstring>

#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr int kScreenW = static_cast<int>(ScreenWidth);
constexpr int kScreenH = static_cast<int>(ScreenHeight);

// The frame patterns in MenuWindow: four 48 x 48 images, styles 0 and 1 and their opaque forms.
constexpr int kPatternSide = 48;
constexpr int kPatternBytes = kPatternSide * kPatternSide;
constexpr uint8_t kSolidMiddle = 224;

constexpr int kIconSide = 16;
constexpr int kIconBytes = kIconSide * kIconSide;
constexpr int kSheetIcons = 256;
// DrawIcon with index 0 shows sheet entry 64 and with index 191 the last one, 255; index 192 draws
// nothing.
constexpr int kIconIndexBase = 64;

// The gauge box.
constexpr int kBoxWidth = 104;
constexpr int kBoxHeight = 28;
constexpr uint8_t kBoxSolid = 232;
constexpr uint8_t kBoxBorder = 244;
// Row of BlendTable, 256 entries long, that maps a pixel under a translucent box to its new value.
constexpr int kDarkenRow = 11;

// A sprite-map record: 64 u16 cells.
constexpr int kSpriteRecordBytes = 128;

bool OpaqueWindows() {
  return (CurrentState.U32(GameState::kSystemFlags) & kOpaqueWindowsFlag) != 0;
}

// Copies the part of the w x h rectangle at (x, y) that lies on the screen from one 640 x 480
// image to the other.
void CopyScreenRect(const PixelView& to, const PixelView& from, int x, int y, int w, int h) {
  if (to.pixels == nullptr || from.pixels == nullptr) return;
  // The same clipped columns serve both images. A frame at x = -8 and 48 wide gives left 0 and
  // right 40, so 40 bytes are copied from column 0.
  const int left = std::max(x, 0);
  const int right = std::min(x + w, kScreenW);
  for (int row = std::max(y, 0); row < std::min(y + h, kScreenH); ++row) {
    // Beyond the left or right edge right - left is negative, which memcpy would take as a huge
    // size.
    if (right <= left) return;
    std::memcpy(to.Row(row) + left, from.Row(row) + left, right - left);
  }
}

// The pattern row of frame row r: the top 12 rows, rows 16-19 repeated h times, the bottom 12.
int PatternRow(int r, int h) {
  // With h = 2 the frame has 32 rows: rows 12-19 show pattern rows 16-19 twice, row 20 continues
  // at pattern row 32 and row 31 ends at 43.
  if (r < 12) return r;
  if (r < 12 + 4 * h) return 16 + (r - 12) % 4;
  return 32 + (r - 12 - 4 * h);
}

// The pattern column of frame column c: the left 16, columns 16-23 repeated w times, the right 16.
int PatternColumn(int c, int w) {
  // With w = 1 the frame has 40 columns: column 24 jumps to pattern column 32 and column 39 ends
  // at 47.
  if (c < 16) return c;
  if (c < 16 + 8 * w) return 16 + (c - 16) % 8;
  return 32 + (c - 16 - 8 * w);
}

PixelView FrameCacheView() {
  return PixelView{FrameCache, kScreenW, kScreenH, kScreenW};
}

bool AllEqual(const uint8_t* group, uint8_t value) {
  return group[0] == value && group[1] == value && group[2] == value && group[3] == value;
}

}  // namespace

void DrawImage16(const PixelView& view, int x, int y, const uint8_t* image) {
  if (view.pixels == nullptr || image == nullptr) return;
  // Clipping is settled in the loop bounds: at y = -5 the first image row used is 5, and it lands
  // on screen row 0.
  for (int r = std::max(0, -y); r < std::min(kIconSide, kScreenH - y); ++r) {
    uint8_t* out = view.Row(y + r);
    for (int c = std::max(0, -x); c < std::min(kIconSide, kScreenW - x); ++c) {
      const uint8_t pixel = image[r * kIconSide + c];
      if (pixel != kTransparent) out[x + c] = pixel;
    }
  }
}

WindowObject::~WindowObject() {
  // Only pointers are compared and cleared. CloseHook is not called, because the derived part of
  // the window is already destroyed here.
  ForgetWindow(this);
}

Window::Window() {
  // A window blends its frame on every draw until Setup passes a description with redraw_always 0,
  // which is also that field's default.
  redraw_always = 1;
}

void Window::Setup(const WindowDesc& desc) {
  SetGeometry(desc.x, desc.y, desc.columns, desc.rows);
  frame_style = static_cast<uint32_t>(desc.frame_style);
  redraw_always = desc.redraw_always;
}

// Positions round down to a multiple of 4, negative ones too (-3 becomes -4). A text row is 20
// pixels, or five height units. Ten columns and three rows give 12 and 17 units, a frame of 128 x
// 92 pixels. The cache flag is left alone, so a window that caches its frame must drop it after a
// change.
void Window::SetGeometry(int x_, int y_, int columns, int rows) {
  x = x_ & ~3;
  y = y_ & ~3;
  width_units = columns + 2;
  height_units = rows * 20 / 4 + 2;
}

void Window::SetRectAndDraw(const PixelView& view, int x_, int y_, int columns, int rows,
                            PackedText text_) {
  SetGeometry(x_, y_, columns, rows);
  text = text_;
  Draw(view);
}

void Window::DrawCachedFrame(const PixelView& view, int extra_height_units) {
  DrawCachedFrameSized(view, width_units, height_units + extra_height_units);
}

// The size is not remembered with the cache: once a frame is stored, w and h only decide how much
// is copied back. Callers must keep them the same until the flag is cleared.
void Window::DrawCachedFrameSized(const PixelView& view, int w, int h) {
  if (view.pixels == nullptr) return;
  const int left = x - 8;
  const int style = static_cast<int>(frame_style);
  const int width = 32 + 8 * w;
  const int height = 24 + 4 * h;
  if (redraw_always) {
    DrawFrame(view, left, y, w, h, style);
  } else if (frame_cached) {
    LoadFrameCache(view, width, height, left, y);
  } else {
    DrawFrame(view, left, y, w, h, style);
    // The copy is taken after blending and before any text is drawn, so the text can change
    // without a new blend.
    StoreFrameCache(view, width, height, left, y);
  }
}

void Window::Draw(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawCachedFrame(view);
  text_renderer.DrawText(ScreenPen(view, x + 16, y + 18), text);
}

void Window::StoreFrameCache(const PixelView& source, int bytes_per_row, int rows, int x_, int y_) {
  if (!frame_cached) {
    CopyScreenRect(FrameCacheView(), source, x_, y_, bytes_per_row, rows);
  }
  frame_cached = 1;
}

void Window::LoadFrameCache(const PixelView& view, int bytes_per_row, int rows, int x_,
                            int y_) const {
  if (frame_cached) {
    CopyScreenRect(view, FrameCacheView(), x_, y_, bytes_per_row, rows);
  }
}

void DrawFrame(const PixelView& view, int left, int top, int w, int h, int style) {
  if (view.pixels == nullptr || MenuWindow == nullptr || w < 0 || h < 0) return;
  // Any nonzero style counts as 1. Style 1 with opaque windows picks image 3, which starts at byte
  // 6912.
  const int pattern_index = (style != 0 ? 1 : 0) + (OpaqueWindows() ? 2 : 0);
  const uint8_t* pattern = MenuWindow + pattern_index * kPatternBytes;
  const int width = 32 + 8 * w;
  const int height = 24 + 4 * h;
  for (int r = std::max(0, -top); r < std::min(height, kScreenH - top); ++r) {
    const uint8_t* pattern_row = pattern + PatternRow(r, h) * kPatternSide;
    uint8_t* out = view.Row(top + r);
    // Frame width is a multiple of 4 and the pattern's column pieces start at multiples of 4, so
    // one lookup serves four neighbouring pixels.
    for (int c = 0; c < width; c += 4) {
      const uint8_t* group = pattern_row + PatternColumn(c, w);
      const bool middle = c >= 16 && c < 16 + 8 * w;
      // Solid middle groups are written as they are; clear side groups leave the scene alone.
      const bool solid = middle && AllEqual(group, kSolidMiddle);
      // The test covers a whole group: a side group with one coloured pixel also blends its
      // transparent ones. Middle groups are not skipped, even when clear.
      if (!middle && AllEqual(group, kTransparent)) continue;
      for (int k = 0; k < 4; ++k) {
        const int sx = left + c + k;
        if (sx < 0 || sx >= kScreenW) continue;
        // The pattern value picks the table row and the screen pixel the entry in it: pattern 10
        // over pixel 5 reads entry 2565.
        out[sx] = solid ? kSolidMiddle : BlendTable[group[k] * 256 + out[sx]];
      }
    }
  }
}

void DrawSheetIcon(const PixelView& view, int x, int y, int raw_index) {
  if (IconSheet == nullptr || raw_index < 0 || raw_index >= kSheetIcons) return;
  DrawImage16(view, x, y, IconSheet + raw_index * kIconBytes);
}

void DrawIcon(const PixelView& view, int x, int y, int index) {
  DrawSheetIcon(view, x, y, index + kIconIndexBase);
}

void DrawIcon16(const uint8_t* source, int x, int y) {
  DrawImage16(LockedView(), x, y, source);
}

// The label keeps a pointer to its bytes, not a copy, so they must stay valid as long as the box
// is drawn.
void GaugeBox::SetBox(int32_t x_, int32_t y_, int32_t value_, int32_t maximum_, PackedText label_) {
  x = x_ & ~3;
  y = y_ & ~3;
  value = value_;
  maximum = maximum_;
  label = label_;
}

void GaugeBox::GetBox(int32_t* x_, int32_t* y_, int32_t* value_, int32_t* maximum_,
                      PackedText* label_) const {
  *x_ = x;
  *y_ = y;
  *value_ = value;
  *maximum_ = maximum;
  *label_ = label;
}

// Tests the same rectangle that Draw fills, whether or not the box is shown.
bool GaugeBox::HitTest(int px, int py) const {
  return x + 4 <= px && px < x + 4 + kBoxWidth && y + 4 <= py && py < y + 4 + kBoxHeight;
}

// Replaces the framed window drawing altogether and uses no cache. A translucent box maps the
// pixels it finds, so drawing it again without repainting the scene maps them a second time.
void GaugeBox::Draw(const PixelView& view) {
  if (!shown || view.pixels == nullptr) return;
  const bool opaque = OpaqueWindows();
  const int left = x + 4;
  const int top = y + 4;
  for (int r = std::max(0, -top); r < std::min(kBoxHeight, kScreenH - top); ++r) {
    uint8_t* out = view.Row(top + r);
    const bool edge_row = r < 2 || r >= kBoxHeight - 2;
    for (int c = std::max(0, -left); c < std::min(kBoxWidth, kScreenW - left); ++c) {
      uint8_t& pixel = out[left + c];
      pixel = opaque ? kBoxSolid : BlendTable[kDarkenRow * 256 + pixel];
      if (border && (edge_row || c < 2 || c >= kBoxWidth - 2)) pixel = kBoxBorder;
    }
  }
  text_renderer.DrawText(ScreenPen(view, x + 8, y + 5), label);

  // "%." padded numbers, the mini font, a warning colour, value, the default colour, "/", maximum.
  uint8_t format[16] = {'%', '.', 0x40};
  size_t n = 3;
  // With a maximum of 100, value 0 adds 0x11, 1-24 adds 0x17, 25-49 adds 0x14 and 50 or more adds
  // nothing. Zero is tested first because it would also pass the next comparison.
  if (value == 0) {
    format[n++] = 0x11;
  } else if (value < maximum / 4) {
    format[n++] = 0x17;
  } else if (value < maximum / 2) {
    format[n++] = 0x14;
  }
  static constexpr uint8_t kNumbers[] = {'%', 'b', 0x15, '/', '%', 'b'};
  for (uint8_t byte : kNumbers) format[n++] = byte;
  format[n] = 0;
  const TextArg args[2] = {value, maximum};
  // The longest format takes 11 bytes with its terminator, so the two 8-byte words always fit. The
  // buffer is local and serves this one call.
  uint8_t packed[sizeof format + 2 * sizeof(uint64_t)];
  text_renderer.DrawText(ScreenPen(view, x + 8, y + 23),
                         PackText(packed, sizeof packed, format, args, 2));
}

void IconPart::Setup(int32_t x_, int32_t y_, int32_t palette_bank_, int32_t frame_base_,
                     int32_t frame_index_, int32_t flags_) {
  x = x_ & ~3;
  y = y_ & ~3;
  palette_bank = palette_bank_;
  frame_base = frame_base_;
  frame_index = frame_index_;
  flags = flags_;
}

void IconPart::Draw(const PixelView& view) {
  // Added in 64 bits, so that two large values cannot overflow before the range check.
  const int64_t record = int64_t{frame_base} + frame_index;
  if (view.pixels == nullptr || CharPat == nullptr || record < 0 ||
      record >= WorkAreaSize(WorkArea::CharPat) / kSpriteRecordBytes) {
    return;
  }
  const uint8_t* bytes = CharPat + record * kSpriteRecordBytes;
  uint16_t cells[kSpriteCells];
  // Cells are little-endian and built byte by byte: 0x34, 0x12 becomes 0x1234 whatever the
  // alignment.
  for (int i = 0; i < kSpriteCells; ++i)
    cells[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  DrawSpriteTiles(x, y, (palette_bank + 224) * 16, cells, flags, view, -1);
}

}  // namespace zr3
