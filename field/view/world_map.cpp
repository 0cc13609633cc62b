#include "field/view/world_map.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/loaders.h"
#include "engine/mouse.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "field/map/map_loaders.h"
#include "field/map/place_names.h"
#include "field/view/display_list.h"
#include "platform/display.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

WorldMapState WorldMap;

namespace {

using GS = GameState;

constexpr int kViewLeft = kNormalGameView.x;
constexpr int kViewTop = kNormalGameView.y;
constexpr int kViewRight = kViewLeft + kWorldViewWidth;
constexpr int kViewBottom = kViewTop + kWorldViewHeight;
constexpr size_t kPictureHeaderBytes = 8;
constexpr uint32_t kNoDirection = 8;
// The party's picture position less these is the view origin that centres it.
constexpr int kCentreX = 280;
constexpr int kCentreY = 168;
// The icons stand 4 pixels above their picture position.
constexpr int kIconLift = 4;

constexpr uint32_t kBlinkFrames = 32;
constexpr uint32_t kBlinkHold = 4;
constexpr uint32_t kPartyPhases = 80;
constexpr uint32_t kPartyHold = 10;

// The scene colours that the viewer fades.
constexpr int kSceneFirst = 16;
constexpr int kSceneCount = 192;
constexpr uint32_t kFieldMode = 1;
constexpr uint32_t kWorldMapMode = 7;

// The place-name box: over the map for the place under the pointer (as wide as the name), and
// in the field for the current map.
constexpr WindowDesc kPointerPlaceBox{
    .x = 64, .y = 32, .columns = 0, .rows = 1, .redraw_always = 1};
constexpr WindowDesc kFieldPlaceBox{.x = 240, .y = 32, .columns = 16, .rows = 1};

struct Step {
  int dx;
  int dy;
};
constexpr Step kSteps[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

int Wrap(int value, int size) {
  return (value % size + size) % size;
}

int CellLeft(int column) {
  return (column + 1) * kWorldCellWidth;
}
int CellTop(int row) {
  return (row + 1) * kWorldCellHeight;
}

// Copies width x height pixels of the picture at (x, y) into the locked ring at (ring_x,
// ring_y), wrapping at the ring's edges. A rectangle outside the picture or wider or higher
// than the ring is not drawn.
void CopyPictureToRing(int x, int y, int width, int height, int ring_x, int ring_y) {
  if (Chip == nullptr || LockedBits == nullptr) return;
  if (x < 0 || y < 0 || width < 0 || height < 0 || width > kWorldViewWidth ||
      height > kWorldViewHeight || width > kWorldMapWidth - x || height > kWorldMapHeight - y) {
    return;
  }
  ring_x = Wrap(ring_x, kWorldViewWidth);
  const int before_wrap = std::min(width, kWorldViewWidth - ring_x);
  for (int r = 0; r < height; ++r) {
    const uint8_t* from = Chip + kPictureHeaderBytes + size_t(y + r) * kWorldMapWidth + x;
    uint8_t* to = LockedBits + ptrdiff_t(Wrap(ring_y + r, kWorldViewHeight)) * LockedPitch;
    std::memcpy(to + ring_x, from, before_wrap);
    std::memcpy(to, from + before_wrap, width - before_wrap);
  }
}

// Marker cell k of the current set; 0 (no marker) when the table or the set does not hold it.
uint16_t MarkerCell(int k) {
  const std::span<const uint8_t> table = TableScratch();
  const uint32_t set = CurrentState.U32(GS::kWorldMapSheet);
  if (!WorldMap.markers_loaded || set >= table.size() / 2) return 0;
  const size_t offset = LoadLe16(&table[2 * size_t{set}]);
  const size_t at = offset + 2 * size_t(k);
  if (at + 2 > table.size()) return 0;
  return LoadLe16(&table[at]);
}

void FindParty() {
  const WorldBlock block =
      GetWorldBlock(CurrentState.I32(GS::kBlockX), CurrentState.I32(GS::kBlockY));
  WorldMap.party_x = CellLeft(block.world_position >> 8);
  WorldMap.party_y = CellTop(block.world_position & 0xFF);
}

// Moves the view one step; the strip to draw is the column and band at the entering edges.
void StepView(uint32_t direction) {
  WorldMapState& m = WorldMap;
  m.strip_direction = direction;
  if (direction >= kNoDirection) return;
  const Step s = kSteps[direction];
  const int old_x = m.view_x;
  const int old_y = m.view_y;
  const int old_ring_x = m.ring_x;
  const int old_ring_y = m.ring_y;
  m.view_x += kPanStep * s.dx;
  m.view_y += kPanStep * s.dy;
  m.ring_x = Wrap(m.ring_x + kPanStep * s.dx, kWorldViewWidth);
  m.ring_y = Wrap(m.ring_y + kPanStep * s.dy, kWorldViewHeight);
  m.strip_x = s.dx > 0 ? old_x + kWorldViewWidth : m.view_x;
  m.strip_ring_x = s.dx > 0 ? old_ring_x : m.ring_x;
  m.strip_y = s.dy > 0 ? old_y + kWorldViewHeight : m.view_y;
  m.strip_ring_y = s.dy > 0 ? old_ring_y : m.ring_y;
}

// The strip, the ring copy and the icons of one frame.
void DrawWorldMapFrame() {
  const WorldMapState& m = WorldMap;
  DrawWorldMapStrip(m.strip_direction, m.strip_x, m.strip_y, m.strip_ring_x, m.strip_ring_y);
  CopyWorldMapRing(m.ring_x, m.ring_y);
  DrawWorldMapIcons();
}

void ShowPlaceAtPointer() {
  const platform::Point p = GetMousePos();
  const int place = FindPlaceAtPointer(WorldMap.view_x, WorldMap.view_y, p.x, p.y);
  if (place < 0) {
    CloseWindow(&PlaceNameBox);
    return;
  }
  WindowDesc box = kPointerPlaceBox;
  box.columns = static_cast<int32_t>(LeftAlignPlaceName(static_cast<uint32_t>(place)));
  PlaceNameBox.Setup(box);
  PlaceNameBox.SetFont(&GothicFont);
  SetWndText(&PlaceNameBox, PlaceNameBuffer);
  OpenWindow(&PlaceNameBox, 1);
  DrawWindows();
}

// The field scene drawn anew on both display pages.
void RepaintField() {
  ResetDispWork();
  for (int page = 0; page < 2; ++page) {
    RenderScene();
    DrawWindows();
    PresentWithCursor();
  }
}

void ShowPointerWhenInUse() {
  if (PointerInUse) ShowMouseCursor();
}

// One step a frame while a direction is held, until cancel.
void PanUntilCancel() {
  for (;;) {
    PollInput(kInputModeCentre, CurrentState.Bytes() + GS::Actor(0), nullptr);
    PollFrameSkipKeys();
    if (InputRaw & kInputCancel) return;
    const uint32_t wanted = DirMaskToIndex(InputRaw);
    StepView(ClampPanDirection(wanted, WorldMap.view_x, WorldMap.view_y));
    DrawWorldMapFrame();
    WaitFrame();
    PresentWithCursor();
    StartFrameWaitCount(0);
    WorldMap.phase = (WorldMap.phase + 1) % kPartyPhases;
  }
}

// The field's chips, game mode, place-name box and scene come back.
void ReturnToField() {
  ReloadMapChip();
  CloseAllWindows();
  SetGameMode(kFieldMode);
  CenterPlaceName(CurrentState.U32(GS::kPlaceName));
  PlaceNameBox.Setup(kFieldPlaceBox);
  SetWndText(&PlaceNameBox, PlaceNameBuffer);
  RepaintField();
  FadeInRange(kSceneFirst, kSceneCount);
  ShowPointerWhenInUse();
}

}  // namespace

void CentreMapOnParty() {
  WorldMapState& m = WorldMap;
  FindParty();
  m.view_x = std::clamp(m.party_x - kCentreX, 0, kWorldViewMaxX);
  m.view_y = std::clamp((m.party_y & ~3) - kCentreY, 0, kWorldViewMaxY);
  m.ring_x = 0;
  m.ring_y = 0;
  // The ring is whole: nothing is left to draw.
  m.strip_direction = kNoDirection;
  m.strip_x = m.view_x;
  m.strip_y = m.view_y;
  m.strip_ring_x = 0;
  m.strip_ring_y = 0;
  LockSurface(kPanRing);
  CopyPictureToRing(m.view_x, m.view_y, kWorldViewWidth, kWorldViewHeight, 0, 0);
  UnlockSurface();
  CopyWorldMapRing(0, 0);
}

void CopyWorldMapRing(int ring_x, int ring_y) {
  ring_x = Wrap(ring_x, kWorldViewWidth);
  ring_y = Wrap(ring_y, kWorldViewHeight);
  // Each axis in two parts: from the ring offset to the edge, then the wrapped part.
  struct Part {
    int from;
    int to;
    int screen;
  };
  const Part columns[2] = {{ring_x, kWorldViewWidth, kViewLeft}, {0, ring_x, kViewRight - ring_x}};
  const Part rows[2] = {{ring_y, kWorldViewHeight, kViewTop}, {0, ring_y, kViewBottom - ring_y}};
  for (const Part& c : columns) {
    for (const Part& r : rows) {
      if (c.to <= c.from || r.to <= r.from) continue;
      const platform::Rect source{c.from, r.from, c.to, r.to};
      const platform::Rect target{c.screen, r.screen, c.screen + source.Width(),
                                  r.screen + source.Height()};
      platform::Copy(platform::kBackSurface, target, kPanRing, source, false);
    }
  }
}

void DrawWorldMapStrip(uint32_t direction, int source_x, int source_y, int ring_x, int ring_y) {
  if (direction >= kNoDirection) return;
  const Step s = kSteps[direction];
  LockSurface(kPanRing);
  if (s.dx != 0) {
    // A step down brought the band at source_y in: the view's rows start 348 above it.
    const int top = s.dy > 0 ? source_y + kPanStep - kWorldViewHeight : source_y;
    const int ring_top = s.dy > 0 ? ring_y + kPanStep : ring_y;
    CopyPictureToRing(source_x, top, kPanStep, kWorldViewHeight, ring_x, ring_top);
  }
  if (s.dy != 0) {
    const int left = s.dx > 0 ? source_x + kPanStep - kWorldViewWidth : source_x;
    const int ring_left = s.dx > 0 ? ring_x + kPanStep : ring_x;
    CopyPictureToRing(left, source_y, kWorldViewWidth, kPanStep, ring_left, ring_y);
  }
  UnlockSurface();
}

uint32_t ClampPanDirection(uint32_t direction, int view_x, int view_y) {
  if (direction >= kNoDirection) return direction;
  Step s = kSteps[direction];
  if ((s.dx < 0 && view_x <= 0) || (s.dx > 0 && view_x >= kWorldViewMaxX)) s.dx = 0;
  if ((s.dy < 0 && view_y <= 0) || (s.dy > 0 && view_y >= kWorldViewMaxY)) s.dy = 0;
  for (uint32_t d = 0; d < kNoDirection; ++d) {
    if (kSteps[d].dx == s.dx && kSteps[d].dy == s.dy) return d;
  }
  return kNoDirection;
}

void DrawWorldMapIcon(int view_x, int view_y, int x, int y, int icon) {
  if (IconSheet == nullptr || LockedBits == nullptr || icon < 0 || icon >= 256) return;
  if (x + kTileSize < view_x || x >= view_x + kWorldViewWidth ||
      y + kTileSize - kIconLift < view_y || y - kIconLift >= view_y + kWorldViewHeight) {
    return;
  }
  BlitTileRemap(kViewLeft + x - view_x, kViewTop + y - kIconLift - view_y, kModeNormal,
                IconSheet + size_t(icon) * kTileBytes, LockedView(), nullptr, 1);
}

int FindPlaceAtPointer(int view_x, int view_y, int pointer_x, int pointer_y) {
  if (pointer_x < kViewLeft || pointer_x >= kViewRight || pointer_y < kViewTop ||
      pointer_y >= kViewBottom || !MousePointer.shown) {
    return -1;
  }
  const int x = pointer_x - kViewLeft + view_x;
  const int y = pointer_y - kViewTop + view_y;
  const uint32_t count = PlaceCount();
  for (uint32_t i = 0; i < count; ++i) {
    const PlaceCell cell = PlaceCellOf(i);
    if (cell.column == 0 && cell.row == 0) continue;
    const int left = CellLeft(cell.column);
    const int top = CellTop(cell.row);
    if (x >= left && x < left + kWorldCellWidth && y >= top && y < top + kWorldCellHeight) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void DrawWorldMapIcons() {
  WorldMapState& m = WorldMap;
  m.blink = (m.blink + 1) % kBlinkFrames;
  LockSurface(platform::kBackSurface);
  const uint32_t owned = CurrentState.U32(GS::kGemBits);
  for (int k = 0; k < kWorldMapGems; ++k) {
    const uint16_t cell = MarkerCell(k);
    if ((owned >> k & 1) != 0 || cell == 0) continue;
    DrawWorldMapIcon(m.view_x, m.view_y, CellLeft(cell >> 8), CellTop(cell & 0xFF),
                     kMarkerIcon + static_cast<int>(m.blink / kBlinkHold));
  }
  DrawWorldMapIcon(m.view_x, m.view_y, m.party_x, m.party_y - kIconLift,
                   kPartyIcon + static_cast<int>(m.phase / kPartyHold));
  UnlockSurface();
  ShowPlaceAtPointer();
}

void WorldMapViewer() {
  CloseAllWindows();
  HideMouseCursor();
  RepaintField();
  FadeOutRange(kSceneFirst, kSceneCount, 0);
  if (!LoadWorldMapPicture()) {
    // Without its picture the viewer has nothing to show; the field comes back at once.
    ReturnToField();
    return;
  }
  // Bytes past the marker table read as zeros: no marker.
  std::ranges::fill(TableScratch(), uint8_t{0});
  WorldMap.markers_loaded = LoadWorldMapTable();
  CloseAllWindows();
  FadePaletteRange(kSceneFirst, kSceneCount, 0);
  SetGameMode(kWorldMapMode);

  WorldMap.phase = 0;
  CentreMapOnParty();
  DrawWorldMapIcons();
  PresentWithCursor();
  FadeInRange(kSceneFirst, kSceneCount);
  ShowPointerWhenInUse();

  PanUntilCancel();

  HideMouseCursor();
  DrawWorldMapFrame();
  PresentWithCursor();
  FadeOutRange(kSceneFirst, kSceneCount, 0);
  ReturnToField();
}

}  // namespace zr3
