// The story text of the picture scenes: lines that wave in under the window, stay, and are wiped
// away, run from a list of commands one step a frame.
#pragma once

#include <cstdint>
#include <span>

#include "effects/scenes/scene_picture.h"
#include "engine/pixel_view.h"

namespace zr3 {

// Commands of a scene's list, each followed by its operands.
enum SceneCommand : uint16_t {
  kSceneEnd = 0,     // wait for confirm or cancel
  kSceneWaveIn = 1,  // y, source row, height: 32 frames
  kSceneWipe = 2,    // y, height: 16 frames, then a clean copy
  kScenePause = 3,   // 10 frames
  kSceneFadeIn = 4,  // y, source row, height: 16 frames, then 16 still
};

// The command list of scene 0 to 7; empty for any other.
std::span<const uint16_t> SceneCommands(int scene);

// Where the text goes: the locked back buffer, the 400-wide text picture, and the frame picture
// (640 x 480) that the text is wiped back to.
struct SceneTextTarget {
  PixelView screen;
  const ScenePicture* text = nullptr;
  const ScenePicture* frame = nullptr;
};

struct SceneTextCursor {
  std::span<const uint16_t> commands;
  size_t next = 0;     // index of the next u16 of the list
  uint16_t frame = 0;  // frames spent in the current command
  uint16_t command = 0;
  uint16_t y = 0;
  uint16_t source_row = 0;
  uint16_t height = 0;
  int32_t amplitude = 0;
  double phase = 0;

  // A fresh cursor at the start of list.
  void Reset(std::span<const uint16_t> list);
  // One frame of the current command: true while the scene goes on, false once the end command
  // has seen confirm or cancel in InputEdge. Reading past the list's end reads the end command.
  bool SceneCommandStep(const SceneTextTarget& target);

 private:
  uint16_t Read();
  void WaveIn(const SceneTextTarget& target);
  void Wipe(const SceneTextTarget& target);
  void FadeIn(const SceneTextTarget& target);
};

extern SceneTextCursor SceneText;

}  // namespace zr3
