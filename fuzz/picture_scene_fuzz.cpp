// Input: a scene number (low three bits), the u16 lengths of the mask and the text picture, then
// the mask, the text picture and the scene picture as their loads leave them ({u32 width, u32
// height, pixels}). Runs the scene's animation, window and text for a stretch of frames, and the
// text commands once more with the scene picture's bytes read as a command list; each picture
// lies in a buffer of exactly its size, so the sanitizers see any read or write past it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/scenes/scene_animation.h"
#include "effects/scenes/scene_picture.h"
#include "effects/scenes/scene_text.h"
#include "effects/scenes/scene_window.h"
#include "engine/input.h"

namespace {

constexpr int kFrames = 24;

std::vector<uint8_t> Take(const uint8_t*& data, size_t& size, size_t n) {
  n = std::min(n, size);
  std::vector<uint8_t> part(data, data + n);
  data += n;
  size -= n;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int scene = data[0] & 7;
  const size_t mask_size = size_t{data[1]} | size_t{data[2]} << 8;
  const size_t text_size = size_t{data[3]} | size_t{data[4]} << 8;
  data += 5;
  size -= 5;
  std::vector<uint8_t> mask_bytes = Take(data, size, mask_size);
  std::vector<uint8_t> text_bytes = Take(data, size, text_size);
  std::vector<uint8_t> scene_bytes = Take(data, size, size);
  std::vector<uint8_t> frame_bytes(8 + 640 * 480, 210);
  const uint8_t frame_header[8] = {0x80, 0x02, 0, 0, 0xE0, 0x01, 0, 0};  // 640 x 480
  std::memcpy(frame_bytes.data(), frame_header, sizeof frame_header);
  std::vector<uint8_t> screen_bytes(640 * 480, 0);

  const zr3::ScenePicture mask(mask_bytes), text(text_bytes), frame(frame_bytes);
  zr3::ScenePicture picture(scene_bytes);
  const zr3::PixelView screen{screen_bytes.data(), 640, 480, 640};
  const zr3::SceneTextTarget target{screen, &text, &frame};
  zr3::SetFrameInput(0, 0);
  {
    zr3::SceneAnimation animation(scene, &picture);
    zr3::SceneText.Reset(zr3::SceneCommands(scene));
    for (int f = 0; f < kFrames; ++f) {
      animation.Advance();
      zr3::DrawSceneWindow(screen, mask, animation.Layers());
      animation.DrawSprites(screen);
      zr3::SceneText.SceneCommandStep(target);
    }
  }
  std::vector<uint16_t> commands(scene_bytes.size() / 2);
  if (!commands.empty()) std::memcpy(commands.data(), scene_bytes.data(), 2 * commands.size());
  zr3::SceneText.Reset(commands);
  for (int f = 0; f < kFrames; ++f) zr3::SceneText.SceneCommandStep(target);
  return 0;
}
