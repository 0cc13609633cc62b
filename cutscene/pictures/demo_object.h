// A displayable object of a cut-scene track: a picture in surface tiles (type 0) or in a pixel
// buffer with its own palette (type 1), a solid rectangle, or an animation stream or video
// showing in tile 0. It is created when its track reaches it and draws itself onto the player's
// drawing surface, clipped, in the track's mode and with the track's power.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "cutscene/demo_video.h"
#include "cutscene/pictures/demo_blitters.h"
#include "cutscene/pictures/demo_picture.h"
#include "cutscene/rle_stream.h"
#include "platform/types.h"

namespace zr3 {

constexpr int kDemoTiles = kDemoTileGrid * kDemoTileGrid;
constexpr uint32_t kDemoNoWhite = 255;
constexpr int kDemoPlainPower = 64;
constexpr int kDemoMaxPower = 127;

// Drawing modes of a track.
enum DemoDrawMode : int {
  kDemoModePlain = 0,
  kDemoModeRepeat = 1,  // copies side by side across the screen, for scrolling backgrounds
  kDemoModeWave = 2,
  kDemoModeTranslucent = 4,  // pixel-buffer pictures only
};

class DemoObject {
 public:
  DemoObject(uint8_t color_key_on, uint8_t color_key, uint32_t param);
  ~DemoObject();
  DemoObject(const DemoObject&) = delete;
  DemoObject& operator=(const DemoObject&) = delete;

  // The loaders: false, with the object left not visible, when the picture cannot be read, is
  // larger than 4 x 4 tiles, or a tile surface cannot be made. area receives width x height.
  bool LoadSurfacePicture(std::string_view path, size_t* area = nullptr);
  bool LoadBufferPicture(std::string_view path, size_t* area = nullptr);
  bool LoadMask(std::string_view path, size_t* area = nullptr);
  // The same from a picture already read.
  bool TakeSurfacePicture(const Bitmap8& picture);
  void TakeBufferPicture(Bitmap8 picture);
  // A solid rectangle of the whole screen.
  void MakeRectangle();

  // Draws onto the surface at (x, y); power 0 draws nothing, 64 is plain.
  void Draw(int surface, int x, int y, int mode, int power);

  bool HasTiles() const { return tiles[0] != 0; }

  std::vector<uint8_t> pixels;          // type 1: width x height, top row first
  std::vector<uint8_t> mask;            // type 1 with a mask: kept, not drawn
  std::array<int, kDemoTiles> tiles{};  // surface ids, 0 when none; tile (row x 4 + column)
  std::array<int, kDemoTiles> tile_width{};
  std::array<int, kDemoTiles> tile_height{};
  std::array<DemoRgb, 256> palette{};
  std::vector<uint8_t> lookup;  // type 1 with a param: 32 x 32 x 32 colours to an index
  uint32_t white_index = kDemoNoWhite;
  uint32_t visible = 0;
  uint32_t video_open = 0;
  uint32_t is_rect = 0;
  int32_t width = 0;  // for 8-bit pictures the row length (a multiple of 4)
  int32_t height = 0;
  platform::Rect clip{0, 0, 640, 480};  // copied from the track before each draw
  uint8_t color_key_on = 0;
  uint8_t color_key = 0;
  uint32_t param = 0;
  // Types 5 and 6: the animation stream or the video that shows in tile 0
  // (cutscene/demo_object_media.h).
  std::unique_ptr<RleStream> stream;
  std::unique_ptr<DemoVideo> video;

 private:
  void ReleaseTiles();
  void BuildLookup();
  void DrawTiles(int surface, int x, int y, int mode, int power);
  void DrawTile(int surface, int tile, int x, int y, int power, bool key_test);
  void DrawBuffer(int surface, int x, int y, int mode, int power);
  void FillRectangle(int surface, int power);
};

}  // namespace zr3
