// The world map viewer: a 576 x 352 window of the 820 x 576 world map picture in the play view,
// panned in steps of 4 pixels, with the markers of the gems the party has not found, the party's
// own mark and the name of the place under the pointer.
//
// The view lives in surface 2 (PanRing) as a ring: ring column (ring x + c) mod 576 holds view
// column c and ring row (ring y + r) mod 352 view row r, so a step draws only the strip that
// comes into view and the ring reaches the back buffer in up to four copies.
#pragma once

#include <cstdint>

namespace zr3 {

constexpr int kWorldMapWidth = 820;
constexpr int kWorldMapHeight = 576;
constexpr int kWorldViewWidth = 576;
constexpr int kWorldViewHeight = 352;
// The view origin's range: the picture less the view.
constexpr int kWorldViewMaxX = kWorldMapWidth - kWorldViewWidth;
constexpr int kWorldViewMaxY = kWorldMapHeight - kWorldViewHeight;
constexpr int kPanStep = 4;
constexpr int kPanRing = 2;
// The map grid: cell (column, row) has its top-left corner at ((column + 1) x 16, (row + 1) x 14).
constexpr int kWorldCellWidth = 16;
constexpr int kWorldCellHeight = 14;
// The gems whose places the marker sets give: items 180 + k.
constexpr int kWorldMapGems = 24;
// IconSheet indices: the party's eight frames and the markers' eight blink frames.
constexpr int kPartyIcon = 128;
constexpr int kMarkerIcon = 136;

struct WorldMapState {
  // The view origin in the picture (0..244, 0..224) and the ring offsets (0..572, 0..348), all
  // multiples of 4.
  int32_t view_x = 0;
  int32_t view_y = 0;
  int32_t ring_x = 0;
  int32_t ring_y = 0;
  // The strip the last step brought into view: its direction (8 none), its picture position
  // and its ring position.
  uint32_t strip_direction = 8;
  int32_t strip_x = 0;
  int32_t strip_y = 0;
  int32_t strip_ring_x = 0;
  int32_t strip_ring_y = 0;
  // The party's picture position.
  int32_t party_x = 0;
  int32_t party_y = 0;
  uint32_t blink = 0;  // 0..31; the markers show frame blink / 4
  uint32_t phase = 0;  // 0..79; the party shows frame phase / 10
  bool markers_loaded = false;
};
extern WorldMapState WorldMap;

// Opens the viewer from the field and runs it until cancel; the field comes back with its
// chips, its colours and its place-name box.
void WorldMapViewer();

// Takes the view origin from the party's cell, fills the ring from the picture and copies it to
// the back buffer. The display restore of game mode 7 calls it too.
void CentreMapOnParty();

// Copies the ring into the play view of the back buffer.
void CopyWorldMapRing(int ring_x, int ring_y);

// Draws into the ring what a step in direction brings into view: the 4-pixel column at picture
// x source_x for a step with a horizontal part, the 4-row band at picture y source_y for one
// with a vertical part, at ring column ring_x and ring row ring_y. The column spans the rows of
// the view after the step and the band its columns. Direction 8 (or more) draws nothing.
void DrawWorldMapStrip(uint32_t direction, int source_x, int source_y, int ring_x, int ring_y);

// The direction without the parts that would leave the picture; 8 and above unchanged.
uint32_t ClampPanDirection(uint32_t direction, int view_x, int view_y);

// IconSheet icon with its top-left corner at picture (x, y - 4), into the locked back buffer,
// clipped to the play view, 16 transparent.
void DrawWorldMapIcon(int view_x, int view_y, int x, int y, int icon);

// The first place whose grid cell lies under the pointer, or -1 when none does, the pointer is
// outside the play view or hidden.
int FindPlaceAtPointer(int view_x, int view_y, int pointer_x, int pointer_y);

// After every ring copy: advances the blink, draws the markers and the party, and shows the name
// of the place under the pointer in PlaceNameBox (or closes it).
void DrawWorldMapIcons();

}  // namespace zr3
