// What each picture scene does to its picture frame by frame: the pans, the animated blocks, the
// glow, the alternating rows and the two flying sprites of scene 0.
#pragma once

#include <array>
#include <cstdint>

#include "effects/scenes/scene_picture.h"
#include "effects/scenes/scene_window.h"
#include "engine/pixel_view.h"

namespace zr3 {

class SceneAnimation {
 public:
  // The scene's start position over its picture; scene 0 takes its two curve paths.
  SceneAnimation(int scene, ScenePicture* picture);
  ~SceneAnimation();
  SceneAnimation(const SceneAnimation&) = delete;
  SceneAnimation& operator=(const SceneAnimation&) = delete;

  // One frame: moves the view, copies an animation block into the picture, moves the sprites.
  void Advance();
  // The layers the window shows now.
  SceneLayers Layers() const;
  // Scene 0's sprites over the drawn window; nothing for the other scenes.
  void DrawSprites(PixelView screen) const;

  uint32_t Frame() const { return frame_; }

 private:
  struct Flyer {
    int32_t path = -1;
    int32_t distance = 0;
    int32_t speed = 16;
    bool flying = false;
  };
  void Fly(Flyer& f);
  void DrawFlyer(PixelView screen, const Flyer& f, int source_x) const;

  int scene_;
  ScenePicture* picture_;
  uint32_t frame_ = 0;
  int row_ = 0;
  int back_x_ = 0;
  int front_x_ = 0;
  uint8_t glow_index_ = 112;
  bool lower_ = false;  // scene 7 shows the rows 290 lower
  std::array<Flyer, 2> flyers_{};
};

}  // namespace zr3
