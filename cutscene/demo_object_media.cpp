/*
 * Opens, seeks and steps the stream or video an object owns, and copies its current picture into
 * the object's surface. Opening creates the source first, because its size decides the tile, then
 * the tile, then shows the first picture. Seeking a held source asks for a copy whenever it
 * succeeds, while stepping asks for one only if the source's current frame changed.
 */
#include "cutscene/demo_object_media.h"

#include <memory>
#include <optional>

#include "platform/display.h"

namespace zr3 {

namespace {

// Tile 0 of the picture's size; false when no surface can be made.
bool MakeTile(DemoObject& object, int width, int height) {
  // An object that already has a tile keeps it, along with its recorded size, so opening again
  // makes no second surface.
  if (object.tiles[0] != 0) return true;
  const int tile = platform::CreateSurface(width, height);
  if (tile == 0) return false;
  object.tiles[0] = tile;
  object.tile_width[0] = width;
  object.tile_height[0] = height;
  object.width = width;
  object.height = height;
  return true;
}

// Copies the picture into tile 0 through copy(PixelView).
template <typename Source>
void Show(DemoObject& object, const Source& source) {
  // Without a tile, or when the lock fails, nothing is copied and the call ends quietly; the
  // callers are not told.
  if (object.tiles[0] == 0) return;
  const std::optional<platform::LockedSurface> lock = platform::Lock(object.tiles[0]);
  if (!lock) return;
  // The view carries the surface's pitch because its rows may be wider than the picture.
  source.CopyTo(PixelView{lock->bits, lock->width, lock->height, lock->pitch});
  platform::Unlock(object.tiles[0]);
}

}  // namespace

bool OpenDemoStream(DemoObject& object, std::string_view path) {
  if (object.stream && object.stream->IsOpen()) return SeekDemoStream(object, 0);
  // Hidden until everything below succeeds, so a failed open leaves nothing to draw.
  object.visible = 0;
  object.stream = std::make_unique<RleStream>();
  RleStream& stream = *object.stream;
  if (!stream.Open(path, object.param)) return false;
  if (!MakeTile(object, stream.width(), stream.height())) {
    stream.Close();
    return false;
  }
  // Colours are copied by component because the stream's entries and the object's are different
  // types.
  for (size_t i = 0; i < object.palette.size(); ++i) {
    const platform::PaletteEntry& c = stream.palette()[i];
    object.palette[i] = {c.red, c.green, c.blue};
  }
  Show(object, stream);
  object.is_rect = 0;
  object.visible = 1;
  return true;
}

bool SeekDemoStream(DemoObject& object, int32_t n) {
  if (!object.stream || !object.stream->Seek(n)) return false;
  Show(object, *object.stream);
  // A successful seek also takes over the stream's own visibility, so the object can be hidden at
  // n.
  object.visible = object.stream->visible() ? 1 : 0;
  return true;
}

void StepDemoStream(DemoObject& object, int32_t n) {
  if (!object.stream) return;
  const int32_t before = object.stream->current_frame();
  object.stream->Step(n);
  if (object.stream->current_frame() != before) Show(object, *object.stream);
}

bool OpenDemoVideo(DemoObject& object, std::string_view path, int32_t n) {
  // This test comes before the one for an open video, so only a hidden object is sought again.
  if (object.visible != 0) return false;
  if (object.video && object.video->IsOpen()) {
    SeekDemoVideo(object, n);
    return true;
  }
  object.video = std::make_unique<DemoVideo>();
  DemoVideo& video = *object.video;
  // Integer division drops the last digit of param: 37 gives a start offset of 3 frames.
  if (!video.Open(path, n, object.param / 10)) return false;
  if (!MakeTile(object, video.width(), video.height())) {
    video.Close();
    return false;
  }
  Show(object, video);
  object.visible = 1;
  object.video_open = 1;
  object.is_rect = 0;
  return true;
}

void SeekDemoVideo(DemoObject& object, int32_t n) {
  if (!object.video) return;
  object.video->Seek(n);
  Show(object, *object.video);
}

void StepDemoVideo(DemoObject& object, int32_t n) {
  if (!object.video) return;
  const int32_t before = object.video->current_frame();
  object.video->Step(n);
  if (object.video->current_frame() != before) Show(object, *object.video);
}

}  // namespace zr3
