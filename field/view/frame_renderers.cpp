/*
 * Draws one frame of the field or battle view into the back buffer. RenderFrame displaces the
 * camera for quake and sway, refreshes the layers' screen cells, builds the sprite list and
 * composes its buckets; DrawByMode then paints changed cells into the ring surfaces and copies
 * scrolled windows of them to the back buffer. The steps hand data on through CurrentState,
 * ScreenRings, the DispWork tables and CellChip, so their order matters. The last-drawn tables let
 * unchanged cells be skipped. The vertical camera state is put back once the frame is drawn.
 */
#include "field/view/frame_renderers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/screen_picture.h"
#include "engine/work_areas.h"
#include "field/battle_hooks.h"
#include "field/map/map_chips.h"
#include "field/map/place_names.h"
#include "field/view/cell_composition.h"
#include "field/view/display_list.h"
#include "field/view/overlay.h"
#include "platform/display.h"
#include "state/game_state.h"

namespace zr3 {

// Vertical camera offsets in pixels. ApplyQuake indexes them by (counter >> 2) & 7, so an entry
// holds for four frames and the sequence repeats after 32.
const std::array<int32_t, 8> QuakeOffsets = {8, 16, -4, -18, 5, 10, -5, -16};
// Indexed by phase / 2 with the phase kept in 0..95, so the 48 entries cover the whole range:
// phase 95 reads entry 47.
const std::array<int32_t, 48> BattleSwayTable = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5,
                                                 5, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 7, 7, 7,
                                                 7, 6, 6, 6, 5, 5, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1};

namespace {

using GS = GameState;

enum class Renderer { Field, Battle };

constexpr int kChipPixels = 16;
// The blend-table row that shades a cell.
constexpr int kShadeRow = 12;
// The fixed play view that the wave modes draw into.
constexpr int kViewLeft = 32;
constexpr int kViewTop = 16;
constexpr int kViewRight = 608;
constexpr int kViewBottom = 368;
constexpr int kViewRows = kViewBottom - kViewTop;
// The sway factor is slightly below pi / 180, so a phase of 90 sways by 9, not 10.
constexpr double kSwayRadians = 0.01745277777777778;
constexpr double kWaveRadians = 0.0174532925194444;
// Phases are a tenth of a radian apart, so 62 of them (0 to 6.1) make just about one full turn of
// the sine.
constexpr int32_t kWavePhases = 62;

int32_t Get(size_t offset) {
  return CurrentState.I32(offset);
}
void Set(size_t offset, int32_t value) {
  CurrentState.SetI32(offset, value);
}

// The cell of a fine position, truncating toward zero as the positions rely on.
int32_t CellOf(int32_t fine) {
  return fine / kChipPixels;
}

// --- cells into the ring surfaces ---

void CopyChip(uint8_t* out, int pitch, uint32_t chip) {
  // The number indexes the chip memory directly, so one past the end must be dropped here.
  if (chip >= kChipCount) return;
  const uint8_t* pixels = Chip + size_t{chip} * kTileBytes;
  for (int row = 0; row < kChipPixels; ++row) {
    std::memcpy(out + static_cast<ptrdiff_t>(row) * pitch, pixels + row * kChipPixels, kChipPixels);
  }
}

// The chip through the shading row; transparent pixels stay when keep_key.
void CopyShadedChip(uint8_t* out, int pitch, uint32_t chip, bool keep_key) {
  if (chip >= kChipCount) return;
  const uint8_t* pixels = Chip + size_t{chip} * kTileBytes;
  // A row of the blend table is 256 bytes, one result for each palette index a pixel can hold.
  const uint8_t* shade = BlendTable.data() + kShadeRow * 256;
  for (int row = 0; row < kChipPixels; ++row) {
    uint8_t* line = out + static_cast<ptrdiff_t>(row) * pitch;
    for (int x = 0; x < kChipPixels; ++x) {
      const uint8_t p = pixels[row * kChipPixels + x];
      line[x] = keep_key && p == kTransparent ? p : shade[p];
    }
  }
}

// One ring position of a map chip or pattern composite (below 3072).
void DrawMapCell(uint8_t* out, int pitch, int layer, int p, uint16_t v, uint16_t s) {
  // Nothing is painted when both chip and shade match what the ring surface already shows. A
  // last-drawn entry of kRedraw (0xFFFF) cannot equal a cell below 3072, so it forces the drawing.
  if (s == DispCell(DrawnShadeOf(layer), p) && v == DispCell(DrawnOf(layer), p)) return;
  const std::span<uint8_t> attributes = ChipAttributes();
  const uint8_t attribute = v < attributes.size() ? attributes[v] : 0;
  // An empty chip looks the same shaded.
  if (s == 0 || attribute == ChipClass::kEmpty) {
    CopyChip(out, pitch, v);
  } else {
    CopyShadedChip(out, pitch, v, attribute == ChipClass::kSeeThrough);
  }
  // The shade is recorded even when an empty chip was copied plain; otherwise the comparison above
  // would fail on every frame for that cell.
  SetDispCell(DrawnOf(layer), p, v);
  SetDispCell(DrawnShadeOf(layer), p, s);
}

// One ring position of a display bucket.
void DrawBucketCell(uint8_t* out, int pitch, int layer, int p, uint16_t v) {
  const int bucket = v - kFirstScratchChip;
  if (bucket >= kMaxBuckets) return;
  const uint32_t chip = CellChip[bucket];
  if (chip == 0) {
    CopyChip(out, pitch, v);
    // The picture in a scratch chip belongs to this frame's bucket, and the same number may hold
    // another picture next frame. Recording kRedraw instead of the number makes the next drawing
    // of this position unconditional.
    SetDispCell(DrawnOf(layer), p, kRedraw);
  } else if (chip != DispCell(DrawnOf(layer), p)) {
    // A non-zero CellChip entry is a chip whose number identifies its picture, so comparing
    // numbers is enough to skip a position that already shows it.
    CopyChip(out, pitch, chip);
    SetDispCell(DrawnOf(layer), p, static_cast<uint16_t>(chip));
  } else {
    return;
  }
  SetDispCell(DrawnShadeOf(layer), p, 0);
}

int RingSurface(int layer) {
  return layer == kMainLayer ? kMainRingSurface : kSecondRingSurface;
}

// --- layer windows into the back buffer ---

// Copies width x height pixels from ring pixel (x, y) of a ring surface, wrapping at the ring's
// edges, to (dst_x, dst_y) of the back buffer: up to four copies.
void CopyRingWindow(int surface, int x, int y, int width, int height, int dst_x, int dst_y,
                    bool keyed) {
  // The second remainder brings negative coordinates into range too: on a ring 592 wide, x = -8
  // becomes 584.
  x = ((x % kRingWidth) + kRingWidth) % kRingWidth;
  y = ((y % kRingHeight) + kRingHeight) % kRingHeight;
  width = std::clamp(width, 0, kRingWidth);
  height = std::clamp(height, 0, kRingHeight);
  const int first_width = std::min(width, kRingWidth - x);
  const int first_height = std::min(height, kRingHeight - y);
  // Each entry is source start, length and destination offset. On a ring 592 wide, x = 100 and
  // width 576 give 492 columns from 100, then 84 columns from 0 placed at offset 492. Without a
  // wrap the second length is 0 and the loop skips it.
  const int columns[2][3] = {{x, first_width, 0}, {0, width - first_width, first_width}};
  const int rows[2][3] = {{y, first_height, 0}, {0, height - first_height, first_height}};
  for (const auto& row : rows) {
    for (const auto& column : columns) {
      if (row[1] <= 0 || column[1] <= 0) continue;
      const platform::Rect src{column[0], row[0], column[0] + column[1], row[0] + row[1]};
      const platform::Rect dst{dst_x + column[2], dst_y + row[2], dst_x + column[2] + column[1],
                               dst_y + row[2] + row[1]};
      platform::Copy(platform::kBackSurface, dst, surface, src, keyed);
    }
  }
}

// The ring pixel at the top left of a layer's window.
struct WindowOrigin {
  int x;
  int y;
};

// The ring origin gives the whole cells and the fine position the pixels within a cell.
// UpdateCells must already have run for the same camera position, or the two parts would disagree.
WindowOrigin MainWindowOrigin() {
  const ScreenRing& ring = ScreenRings[kMainLayer];
  return {ring.origin_x * kChipPixels + (Get(GS::kCameraFineX) & 15),
          ring.origin_y * kChipPixels + (Get(GS::kCameraFineY) & 15)};
}

WindowOrigin SecondWindowOrigin() {
  const ScreenRing& ring = ScreenRings[kSecondLayer];
  return {ring.origin_x * kChipPixels + (Get(GS::kLayerFineX) & 15),
          ring.origin_y * kChipPixels + (Get(GS::kLayerFineY) & 15)};
}

void FillBack(int left, int top, int right, int bottom) {
  platform::Fill(platform::kBackSurface, platform::Rect{left, top, right, bottom}, 0);
}

// Brings the stored phase below 62 and returns it in radians; it does not advance the phase.
double WaveBase() {
  const int32_t phase = Get(GS::kWavePhase) % kWavePhases;
  Set(GS::kWavePhase, phase);
  return phase * 0.1;
}

// The wave's shift of one row, kept within the layer's width.
int WaveShift(int row, double base, int32_t amplitude, int step) {
  // The step is in degrees per row: 40 repeats the wave every 9 rows, while 1 needs 360 rows. The
  // clamp that follows keeps the copy widths computed from the shift from going negative.
  const double s = std::trunc(std::sin(step * row * kWaveRadians + base) * amplitude);
  return static_cast<int>(std::clamp(s, double{-kLayerViewWidth}, double{kLayerViewWidth}));
}

// --- decorations ---

constexpr int kSpriteBankBase = 224;

// A sheet pattern drawn with DrawSpriteTiles into the back buffer.
void DrawDecoration(int x, int y, int pattern, int bank, int mode, int dither = -1) {
  // The pattern number becomes a byte offset into the sheet, so it must be checked before the
  // copy.
  if (CharPat == nullptr || pattern < 0 || pattern >= kSheetPatterns) return;
  uint16_t cells[kSpriteCells];
  std::memcpy(cells, CharPat + size_t(pattern) * sizeof cells, sizeof cells);
  LockSurface(platform::kBackSurface);
  if (LockedBits != nullptr) {
    DrawSpriteTiles(x, y, (bank + kSpriteBankBase) * kChipPixels, cells, mode, LockedView(),
                    dither);
  }
  UnlockSurface();
}

// The second layer's fine x serves as an animation clock here and in the other mode 6, 7, 8 and 11
// decorations, since those modes do not refresh the second layer's cells. The second cloud moves
// at half the clock's rate, the others at a quarter.
void DrawClouds() {
  const int32_t clock = Get(GS::kLayerFineX);
  const int32_t q = clock >> 2;
  const int32_t h = clock / 2;
  const int32_t fx = Get(GS::kCameraFineX);
  const int32_t fy = Get(GS::kCameraFineY);
  struct Cloud {
    int32_t shift, x_offset, y_offset;
  };
  const Cloud clouds[4] = {{q, 48, 384}, {h, 192, 288}, {q, 448, 320}, {q, 320, 320}};
  for (int k = 0; k < 4; ++k) {
    const Cloud& c = clouds[k];
    const int32_t u = 655 - ((c.shift + c.x_offset + fx) % 704);
    const int32_t y = 479 - ((fy - c.shift + c.y_offset) % 480);
    // The x position is rounded down to a multiple of four and its remainder picks one of four
    // pattern groups. With clock and camera x at 0, the first cloud has u = 655 - 48 = 607, so it
    // is drawn at x = 604 with pattern 4 * 202 = 808.
    DrawDecoration(u & ~3, y, 4 * (199 + (u & 3)) + k, 385, 0x22);
  }
}

void DrawBackdrop() {
  // Bit 2 of the clock becomes 0 or 2, so the pattern pair changes every four counts; i & 1
  // alternates the two patterns of the pair along a row.
  const int p = (Get(GS::kLayerFineX) >> 1) & 2;
  const int xs[5] = {80, 208, 336, 464, 592};
  for (int y : {128, 256, 384}) {
    const int first = y == 256 ? 844 : 840;
    for (int i = 0; i < 5; ++i) {
      DrawDecoration(xs[i], y, first + (i & 1) + p, 464, kModeNormal);
    }
  }
}

// Scrolls a row of 128-pixel pieces to the left, with four patterns repeating over 512 counts.
// When r wraps, k moves the patterns on by one, which keeps the strip continuous: at clock 127
// piece 1 is at x = 80 with pattern 785, and at clock 128 piece 0 takes over that place and
// pattern.
void DrawGroundStrip() {
  const int32_t clock = Get(GS::kLayerFineX) % 512;
  Set(GS::kLayerFineX, clock);
  const int32_t r = clock % 128;
  const int32_t k = clock / 128;
  for (int i = 0; i < 6; ++i) {
    DrawDecoration((128 * i - r + 80) & ~3, 367, 784 + ((k + i) & 3), 462, 0x58);
  }
}

void CallOverlay() {
  if (OverlayCallback != nullptr) OverlayCallback();
}

// --- the frame ---

// The field behind the screen picture: the picture is shown, and every cell is drawn anew once
// the map shows again.
void ShowHiddenField() {
  CopyPictureView(platform::kBackSurface);
  ResetDispWork();
}

struct SavedCamera {
  int32_t fine_y;
  int32_t layer_y;
};

// Cell and fine position are changed together because the cell refresh reads the former and the
// window origin the latter.
void MoveCameraY(int32_t by) {
  const int32_t fine_y = Get(GS::kCameraFineY) + by;
  Set(GS::kCameraFineY, fine_y);
  Set(GS::kCameraY, CellOf(fine_y));
}

void ApplyQuake(int32_t mode) {
  int32_t counter = Get(GS::kQuake);
  if (counter == 0) return;
  // The counter is lowered before use and is not restored after the frame, so the quake runs out
  // by itself. A counter of 9 becomes 8 and selects entry 2, an offset of -4.
  Set(GS::kQuake, --counter);
  const int32_t d = QuakeOffsets[(counter >> 2) & 7];
  MoveCameraY(d);
  // In mode 10 the second layer gets the same offset, so both layers shake as one.
  if (mode == 10) Set(GS::kLayerFineY, Get(GS::kLayerFineY) + d);
}

// A phase of 0 means no sway. The phase is only brought into range here, not advanced. Battle mode
// 10 bobs the second layer by table and leaves the camera alone; otherwise the camera follows a
// sine of up to 10 pixels.
void ApplySway(Renderer renderer, int32_t mode) {
  int32_t phase = Get(GS::kSwayPhase);
  if (phase == 0) return;
  if (renderer == Renderer::Battle && mode == 10) {
    // A negative phase would index before the bob table.
    phase = phase < 0 ? 0 : phase % 96;
    Set(GS::kSwayPhase, phase);
    Set(GS::kLayerFineY, Get(GS::kLayerFineY) + BattleSwayTable[phase / 2]);
    return;
  }
  if (phase >= 360) phase = 0;
  Set(GS::kSwayPhase, phase);
  MoveCameraY(static_cast<int32_t>(std::trunc(std::sin(phase * kSwayRadians) * 10)));
}

// A composite chip number reused after the cache was emptied names another picture, so a cell
// whose last drawing was a composite is drawn again.
void ForgetDrawnComposites() {
  for (int layer : {kMainLayer, kSecondLayer}) {
    for (int p = 0; p < kRingCells; ++p) {
      if (DispCell(DrawnOf(layer), p) >= kFirstCompositeChip) {
        SetDispCell(DrawnOf(layer), p, kRedraw);
      }
    }
  }
}

void StartFrameList() {
  // The count has to be read before StartDisplayList, which may empty the cache; a fall from above
  // zero to zero is the sign that it did.
  const int cached = CompositeChipCount();
  StartDisplayList();
  if (cached > 0 && CompositeChipCount() == 0) ForgetDrawnComposites();
}

void UpdateCells(int32_t mode) {
  UpdateMainLayerCells();
  if (mode == 1 || mode == 2 || mode == 3 || mode == 10 || mode == 13) {
    UpdateSecondLayerCells();
  } else if (mode == 4) {
    // Keeping just the offset within a cell pins the second layer to the top-left cell of plane 2,
    // so it moves with the camera by at most 15 pixels and then starts over.
    Set(GS::kLayerFineX, Get(GS::kCameraFineX) & 15);
    Set(GS::kLayerFineY, Get(GS::kCameraFineY) & 15);
    UpdateSecondLayerCells();
  }
}

void DrawBothLayers() {
  BlitLayerCells(kMainLayer);
  BlitLayerCells(kSecondLayer);
}

// The order of calls is the paint order. An unkeyed layer copy covers the view, and a keyed copy
// after it lets the earlier picture show through its transparent pixels. In mode 5 the overlay is
// therefore drawn before the main layer and appears behind it.
void DrawByMode(Renderer renderer, int32_t mode) {
  const bool field = renderer == Renderer::Field;
  switch (mode) {
    case 1:
    case 4:
    case 10:
      DrawBothLayers();
      BlitSecondLayerView(false);
      BlitMainLayerView(true);
      if (field || mode != 10) CallOverlay();
      return;
    case 2:
      DrawBothLayers();
      BlitMainLayerView(false);
      BlitSecondLayerView(true);
      CallOverlay();
      return;
    case 3:
      DrawBothLayers();
      ScrollSecondLayerBands(false);
      BlitMainLayerView(true);
      CallOverlay();
      return;
    case 5:
      BlitLayerCells(kMainLayer);
      CallOverlay();
      BlitMainLayerView(true);
      return;
    case 9:
      BlitLayerCells(kMainLayer);
      if (field) {
        HorizontalWaveView(false);
      } else {
        BlitMainLayerView(false);
      }
      CallOverlay();
      return;
    case 13:
      // This mode paints no cells: the wave reads the second ring surface as it stands.
      VerticalWaveView(false);
      CallOverlay();
      return;
    default:
      BlitLayerCells(kMainLayer);
      BlitMainLayerView(false);
      CallOverlay();
      if (!field) return;
      // These decorations come after the overlay callback and so lie on top of what it drew.
      if (mode == 6) DrawClouds();
      if (mode == 7) DrawBackdrop();
      if (mode == 8) DrawGroundStrip();
      if (mode == 11) DrawCornerPicture();
      return;
  }
}

void RenderFrame(Renderer renderer) {
  const uint32_t flags = CurrentState.U32(GS::kSystemFlags);
  // Both early exits come before the quake and sway steps, so their counters stand still and there
  // is no camera change to undo.
  if (flags & SystemFlag::kOverlayOnly) {
    CallOverlay();
    if (renderer == Renderer::Battle) BattleHooks.draw_magic_effects();
    return;
  }
  if (flags & SystemFlag::kFieldHidden) {
    ShowHiddenField();
    return;
  }
  const SavedCamera saved{Get(GS::kCameraFineY), Get(GS::kLayerFineY)};
  const int32_t mode = Get(GS::kRenderMode);
  // The displacement must precede the cell refresh and the list building, since both place their
  // cells by the camera position.
  ApplyQuake(mode);
  ApplySway(renderer, mode);
  StartFrameList();
  UpdateCells(mode);
  if (renderer == Renderer::Field) {
    BuildFieldDisplayList();
  } else {
    BuildBattleDisplayList();
  }
  // Has to follow the list building and precede the drawing, because DrawBucketCell reads the
  // CellChip entries of this frame's buckets.
  ComposeBuckets();
  DrawByMode(renderer, mode);
  if (renderer == Renderer::Field) {
    CountDownPlaceNameBox();
  } else {
    BattleHooks.draw_magic_effects();
    BattleHooks.draw_battle_hud();
    BattleHooks.draw_selected_command_icon();
  }
  // Restored only after the drawing, as the window origins read these values. Without it the
  // offsets would add up from frame to frame. The cell is derived again from the saved fine
  // position.
  Set(GS::kCameraFineY, saved.fine_y);
  Set(GS::kCameraY, CellOf(saved.fine_y));
  Set(GS::kLayerFineY, saved.layer_y);
}

}  // namespace

void RenderField() {
  RenderFrame(Renderer::Field);
}

void RenderBattle() {
  RenderFrame(Renderer::Battle);
}

// A ring position has a fixed place on the surface, and scrolling moves the window instead. A
// camera step of one cell thus leaves most positions unchanged and DrawMapCell can skip them.
// Position 40, for example, is row 1, column 3: 16 lines down and 48 pixels in.
void BlitLayerCells(int layer) {
  LockSurface(RingSurface(layer));
  // Without pixels to write to, the last-drawn tables stay untouched, so the pending cells are
  // still drawn on a later frame.
  if (LockedBits == nullptr) {
    UnlockSurface();
    return;
  }
  for (int p = 0; p < kRingCells; ++p) {
    uint8_t* out = LockedBits +
                   static_cast<ptrdiff_t>(p / kRingColumns) * kChipPixels * LockedPitch +
                   (p % kRingColumns) * kChipPixels;
    const uint16_t v = DispCell(CellsOf(layer), p);
    if (v < kFirstScratchChip) {
      DrawMapCell(out, LockedPitch, layer, p, v, DispCell(DispTable::ShadeCells, p));
    } else {
      DrawBucketCell(out, LockedPitch, layer, p, v);
    }
  }
  UnlockSurface();
}

void BlitMainLayerView(bool keyed) {
  const WindowOrigin o = MainWindowOrigin();
  // The ring's 37 columns are 592 pixels, one cell more than the 576 of the view, which covers an
  // offset of up to 15 pixels within a cell.
  CopyRingWindow(kMainRingSurface, o.x, o.y, kLayerViewWidth, GameView.height, GameView.x,
                 GameView.y, keyed);
}

void BlitSecondLayerView(bool keyed) {
  const WindowOrigin o = SecondWindowOrigin();
  CopyRingWindow(kSecondRingSurface, o.x, o.y, kLayerViewWidth, GameView.height, GameView.x,
                 GameView.y, keyed);
}

void ScrollSecondLayerBands(bool keyed) {
  const uint32_t t = CurrentState.U32(GS::kFrameScriptRuns);
  struct Band {
    int first, last, shift;
  };
  const int height = GameView.height;
  // The lower bands move at different speeds while the top one stays still: at t = 800 the shifts
  // are 0, 100, 200 and 400 % 288 = 112. A shift falls from 287 back to 0, which is seamless where
  // the picture repeats every 288 pixels.
  const Band bands[4] = {{0, 79, 0},
                         {80, 111, static_cast<int>((t >> 3) % 288)},
                         {112, 175, static_cast<int>((t >> 2) % 288)},
                         {176, height - 1, static_cast<int>((t >> 1) % 288)}};
  for (const Band& band : bands) {
    // A view lower than the bands cuts the last visible one short, and bands wholly below it are
    // skipped.
    const int last = std::min(band.last, height - 1);
    if (last < band.first) continue;
    const int rows = last - band.first + 1;
    const int dst_y = GameView.y + band.first;
    // Columns o .. 575 to the view's left edge, columns 0 .. o - 1 after them.
    CopyRingWindow(kSecondRingSurface, band.shift, band.first, kLayerViewWidth - band.shift, rows,
                   GameView.x, dst_y, keyed);
    CopyRingWindow(kSecondRingSurface, 0, band.first, band.shift, rows,
                   GameView.x + kLayerViewWidth - band.shift, dst_y, keyed);
  }
}

void HorizontalWaveView(bool keyed) {
  // Strips wider than half the view would reach past it.
  const int32_t amplitude = Get(GS::kWaveAmplitude);
  const double base = WaveBase();
  const int strip = std::clamp(amplitude, 0, kLayerViewWidth / 2);
  // Shifted rows leave up to the amplitude uncovered at either side, so these strips are cleared
  // before the rows are copied over them.
  if (strip > 0) {
    FillBack(kViewLeft, kViewTop, kViewLeft + strip, kViewBottom);
    FillBack(kViewRight - strip, kViewTop, kViewRight, kViewBottom);
  }
  const WindowOrigin o = MainWindowOrigin();
  for (int r = 0; r < kViewRows; ++r) {
    const int s = WaveShift(r, base, amplitude, 40);
    // A shift of 5 copies 571 pixels from 5 further right in the ring to columns 32..602; a shift
    // of -5 copies 571 pixels to columns 37..607.
    if (s > 0) {
      CopyRingWindow(kMainRingSurface, o.x + s, o.y + r, kLayerViewWidth - s, 1, kViewLeft,
                     kViewTop + r, keyed);
    } else {
      CopyRingWindow(kMainRingSurface, o.x, o.y + r, kLayerViewWidth + s, 1, kViewLeft - s,
                     kViewTop + r, keyed);
    }
  }
}

void VerticalWaveView(bool keyed) {
  const int32_t amplitude = Get(GS::kWaveAmplitude);
  const double base = WaveBase();
  for (int y = kViewTop; y < kViewBottom; ++y) {
    // The wave picks which source row appears on line y. Rows above or below the view have no
    // picture, so their lines are filled with 0.
    const int r = y - kViewTop + WaveShift(y - kViewTop, base, amplitude, 1);
    if (r < 0 || r >= kViewRows) {
      FillBack(kViewLeft, y, kViewRight, y + 1);
      continue;
    }
    const platform::Rect src{kViewLeft, r + kViewTop, kViewRight, r + kViewTop + 1};
    const platform::Rect dst{kViewLeft, y, kViewRight, y + 1};
    platform::Copy(platform::kBackSurface, dst, kSecondRingSurface, src, keyed);
  }
}

void DrawCornerPicture() {
  const int32_t v = Get(GS::kLayerFineX);
  // The picture is visible for clock values 8..87. It fades in over 8..23 with dither levels 0 to
  // 7 and fades out over 72..87 with levels 7 to 0.
  if (v < 8 || v > 87) return;
  int dither = -1;
  if (v <= 23) dither = (v - 8) / 2;
  if (v >= 72) dither = (87 - v) / 2;
  // Pattern 7 draws every pixel: the same as none.
  if (dither == 7) dither = -1;
  // The four quarters change pattern together every four counts: a clock of 10 gives phase 2 and
  // patterns 1538, 1542, 1546 and 1550, at dither level 1.
  const int phase = (v >> 2) & 3;
  const struct {
    int x, y, pattern;
  } parts[4] = {{416, 128, 1536}, {544, 128, 1540}, {416, 256, 1544}, {544, 256, 1548}};
  for (const auto& part : parts) {
    DrawDecoration(part.x, part.y, part.pattern + phase, 656, 0x58, dither);
  }
}

}  // namespace zr3
