/*
 * Turns a scene number and a frame counter into scroll offsets, block copies and sprite positions.
 * Advance is the only step that changes this state; Layers and DrawSprites just read it, so Layers
 * can also give the start view before the first Advance. The picture is borrowed and must outlive
 * the object, while scene 0's two spline paths are owned and released by the destructor.
 */
#include "effects/scenes/scene_animation.h"

#include "rules/curve_paths.h"

namespace zr3 {

namespace {

// Scene 0: the back layer from row 60, the front layer from row 308, the sprites at row 552.
constexpr int kBackRow0 = 60;
constexpr int kFrontRow0 = 308;
constexpr int kSpriteRow = 552;
constexpr int kSpriteSize = 16;
constexpr int kSpriteFloor = 208;  // the sprites draw only over pixels below it
constexpr double kPathStep = 0.005;
constexpr int32_t kPathLength = 200;
constexpr double kPathX[2][6] = {{0, 96, 205, 298, 423, 492}, {464, 392, 317, 207, 114, 0}};
constexpr double kPathY[2][6] = {{158, 102, 47, 25, 64, 168}, {32, 71, 111, 157, 174, 179}};
constexpr uint32_t kSecondFlyerAfter = 100;
constexpr double kSpriteRight = 384;

// Scene 3's front layer, scene 6's glow layer and scene 7's alternate rows.
constexpr int kRevealRow = 400;
constexpr int kLowerLayer = 290;

struct Block {
  int x, y;
};
constexpr Block kScene4Blocks[8] = {{0, 290}, {200, 290}, {0, 470}, {200, 470},
                                    {0, 650}, {200, 650}, {0, 830}, {200, 830}};

int StartRow(int scene) {
  return (scene == 1 || scene == 4) ? 90 : 0;
}

}  // namespace

SceneAnimation::SceneAnimation(int scene, ScenePicture* picture)
    : scene_(scene), picture_(picture), row_(StartRow(scene)) {
  // The other scenes leave both paths at -1, which the destructor and DrawFlyer skip.
  if (scene_ != 0) return;
  // The front layer starts at the picture's right end and pans left, against the back layer.
  front_x_ = picture_->Width() - kSceneWindowWidth;
  for (int k = 0; k < 2; ++k) {
    flyers_[k].path = AllocSplineWork();
    SetSplinePoints(flyers_[k].path, kPathX[k], kPathY[k], 6);
  }
  flyers_[0].flying = true;
}

SceneAnimation::~SceneAnimation() {
  for (const Flyer& f : flyers_) {
    if (f.path >= 0) FreeSplineWork(f.path);
  }
}

// The step shrinks as speed drops from 16 to 4: it is 4 once, 3 four times, 2 four times, 1 from
// then on. The first 12 calls cover 27 units. Distance keeps growing past the path's end, where
// DrawFlyer stops drawing.
void SceneAnimation::Fly(Flyer& f) {
  f.distance += f.speed / 4;
  if (f.speed > 4) --f.speed;
}

void SceneAnimation::Advance() {
  switch (scene_) {
    case 0:
      if (frame_ % 4 == 0) {
        if (back_x_ < picture_->Width() - 410) ++back_x_;
        if (front_x_ > 10) --front_x_;
      }
      if (frame_ > kSecondFlyerAfter) flyers_[1].flying = true;
      for (Flyer& f : flyers_) {
        if (f.flying) Fly(f);
      }
      break;
    case 1:
      if (frame_ % 2 == 0 && row_ > 0) --row_;
      break;
    case 2:
    case 3:
      if (row_ < 200) ++row_;
      break;
    // Each block shows for 8 frames, a cycle of 64. The copy overwrites rows 50 to 229 of the
    // picture, while the sources start at row 290 and so stay intact.
    case 4: {
      const Block& b = kScene4Blocks[(frame_ / 8) % 8];
      picture_->CopyBlock(b.x, b.y, 176, 180, 112, 50);
      if (row_ > 32) --row_;
      break;
    }
    case 5: {
      // Twelve blocks in rows of four, 4 frames each: phase 6 is column 2, row 1, so it copies
      // from (200, 360).
      const uint32_t phase = (frame_ / 4) % 12;
      picture_->CopyBlock(static_cast<int>(phase % 4) * 100, 290 + static_cast<int>(phase / 4) * 70,
                          88, 70, 152, 180);
      if (row_ < 90) ++row_;
      break;
    }
    case 6: {
      if (row_ < 58) ++row_;
      // The glow climbs from 112 to 127 in 16 frames, then falls back over 48, three frames a
      // level: f = 16 gives 47 / 3 = 15, f = 63 gives 0.
      const uint32_t f = frame_ % 64;
      glow_index_ = static_cast<uint8_t>(112 + (f < 16 ? f : (63 - f) / 3));
      break;
    }
    case 7:
      if (row_ < 58) ++row_;
      lower_ = frame_ % 2 == 1;
      break;
    default:
      break;
  }
  ++frame_;
}

SceneLayers SceneAnimation::Layers() const {
  SceneLayers l;
  l.picture = picture_;
  l.back_y = row_;
  switch (scene_) {
    case 0:
      l.back_x = back_x_;
      l.back_y = kBackRow0;
      l.front = true;
      l.front_x = front_x_;
      l.front_y = kFrontRow0;
      break;
    case 3:
      l.front = true;
      l.front_y = kRevealRow;
      // The front layer rises from the window's bottom edge, one row for every two of row_; at
      // row_ 200 it covers the lowest 100 rows.
      l.front_from = kSceneWindowHeight - row_ / 2;
      break;
    case 6:
      l.glow = true;
      // Adding row_ keeps the glow shape aligned with the back layer as it scrolls.
      l.glow_y = row_ + kLowerLayer;
      l.glow_index = glow_index_;
      break;
    case 7:
      if (lower_) l.back_y += kLowerLayer;
      break;
    default:
      break;
  }
  return l;
}

void SceneAnimation::DrawFlyer(PixelView screen, const Flyer& f, int source_x) const {
  if (!f.flying || f.path < 0 || f.distance < 0 || f.distance > kPathLength) return;
  double x = 0, y = 0;
  // Scales distance 0 to 200 to the spline parameter 0 to 1; distance 50 gives 0.25.
  EvalSpline(f.path, f.distance * kPathStep, &x, &y);
  if (x >= kSpriteRight) return;
  const int left = kSceneWindowX + static_cast<int>(x);
  const int top = kSceneWindowY + static_cast<int>(y);
  for (int r = 0; r < kSpriteSize; ++r) {
    for (int c = 0; c < kSpriteSize; ++c) {
      const uint8_t p = picture_->At(source_x + c, kSpriteRow + r);
      const int sx = left + c, sy = top + r;
      if (p == kSceneTransparent || sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) {
        continue;
      }
      uint8_t& d = screen.Row(sy)[sx];
      // Screen pixels of 208 and above stay, so the sprite passes behind them.
      if (d < kSpriteFloor) d = p;
    }
  }
}

void SceneAnimation::DrawSprites(PixelView screen) const {
  if (scene_ != 0) return;
  DrawFlyer(screen, flyers_[0], 0);
  DrawFlyer(screen, flyers_[1], kSpriteSize);
}

}  // namespace zr3
