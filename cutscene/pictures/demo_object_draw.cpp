// Drawing of cut-scene objects: power 64 is a plain copy, below it a screen door over what is
// drawn already, above it a screen door toward the palette's white entry.
#include <algorithm>
#include <optional>

#include "cutscene/pictures/demo_object.h"
#include "platform/display.h"

namespace zr3 {

namespace {

// Both limits bound the clip rectangle, so drawing stays within 640 x 480 whatever clip the track
// supplies.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kRepeatSpan = 1920;  // mode 1 covers this much beyond the screen's left edge

// A locked surface as a view; empty when it cannot be locked.
class LockedSurfaceView {
 public:
  // The surface stays locked as long as this object lives, so the enclosing scope sets the span of
  // the lock. A failed lock leaves locked_ false and view_ at its default, and callers pass that
  // view on without testing it.
  explicit LockedSurfaceView(int id) : id_(id) {
    if (const std::optional<platform::LockedSurface> lock = platform::Lock(id)) {
      view_ = PixelView{lock->bits, lock->width, lock->height, lock->pitch};
      locked_ = true;
    }
  }
  // Unlocks only what the constructor locked. Copying is deleted because a copy would unlock the
  // same surface a second time.
  ~LockedSurfaceView() {
    if (locked_) platform::Unlock(id_);
  }
  LockedSurfaceView(const LockedSurfaceView&) = delete;
  LockedSurfaceView& operator=(const LockedSurfaceView&) = delete;
  const PixelView& view() const { return view_; }

 private:
  int id_;
  bool locked_ = false;
  PixelView view_;
};

// The clip rectangle inside the screen.
platform::Rect ClampToScreen(platform::Rect clip) {
  // A clip lying wholly off the screen collapses to zero width: left 700 and right 800 both become
  // 640.
  clip.left = std::clamp(clip.left, 0, kScreenWidth);
  clip.right = std::clamp(clip.right, 0, kScreenWidth);
  clip.top = std::clamp(clip.top, 0, kScreenHeight);
  clip.bottom = std::clamp(clip.bottom, 0, kScreenHeight);
  return clip;
}

// The part of a width x height picture drawn at (x, y) that lies inside clip; x and y move to
// where that part lands.
platform::Rect ClipSource(const platform::Rect& clip, int& x, int& y, int width, int height) {
  platform::Rect src{0, 0, width, height};
  // A cut at the left or top skips source pixels: x = -100 against a clip starting at 0 gives
  // src.left 100 and x 0.
  if (x < clip.left) {
    src.left += clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    src.top += clip.top - y;
    y = clip.top;
  }
  // These tests use the x and y moved above, so the left and top cuts must come first. A 640-wide
  // picture at x = 600 keeps columns 0 to 39. One wholly outside comes back with right below left:
  // x = 700 gives right -60.
  if (x + src.Width() >= clip.right) src.right = clip.right - x + src.left;
  if (y + src.Height() >= clip.bottom) src.bottom = clip.bottom - y + src.top;
  src.right = std::min(src.right, width);
  src.bottom = std::min(src.bottom, height);
  return src;
}

// Four steps of power make one level: 32 gives 8 and 63 gives 15, before the clamp.
int OverLevel(int power) {
  return std::clamp(power / 4, 0, kDitherLevels);
}
// Runs the other way: the level falls as power rises, from 15 at power 65 to 0 at 127, before the
// clamp.
int WhiteLevel(int power) {
  return std::clamp((kDemoMaxPower - power) / 4, 0, kDitherLevels);
}

}  // namespace

// The order of the tests decides what is drawn: a rectangle ignores x, y and mode, and an object
// with tile 0 set draws from its tiles even when pixels is filled.
void DemoObject::Draw(int surface, int x, int y, int mode, int power) {
  if (power == 0 || visible == 0) return;
  if (is_rect != 0) {
    FillRectangle(surface, power);
  } else if (HasTiles()) {
    DrawTiles(surface, x, y, mode, power);
  } else if (!pixels.empty()) {
    DrawBuffer(surface, x, y, mode, power);
  }
}

void DemoObject::DrawTiles(int surface, int x, int y, int mode, int power) {
  switch (mode) {
    case kDemoModePlain:
      for (int n = 0; n < kDemoTiles; ++n) {
        DrawTile(surface, n, x + kDemoTileWidth * (n % kDemoTileGrid),
                 y + kDemoTileHeight * (n / kDemoTileGrid), power, color_key_on != 0);
      }
      break;
    case kDemoModeRepeat: {
      // Keeps the divisions below from dividing by zero.
      if (width <= 0) return;
      // With width 640 and x = 0, first is -1 and k runs to 5, so copies start at -640 up to 3200.
      // The division truncates toward zero, yet the left edge stays covered: x = -100 gives first
      // 0 and a copy at -100. DrawTile drops the tiles that fall outside the clip.
      const int first = (-kScreenWidth - x) / width;
      for (int k = first; k <= first + kRepeatSpan / width + 3; ++k) {
        for (int n = 0; n < kDemoTiles; ++n) {
          // Without the key test, a dither below power 64 includes key-coloured pixels, while the
          // plain copy at 64 still follows color_key_on.
          DrawTile(surface, n, x + k * width + kDemoTileWidth * (n % kDemoTileGrid),
                   y + kDemoTileHeight * (n / kDemoTileGrid), power, false);
        }
      }
      break;
    }
    case kDemoModeWave: {
      // In this mode power sets the wave's phase instead of a strength: 64 becomes 180 and 127
      // becomes 357.
      const int phase = power * 360 / 128;
      const platform::Rect clip_area = ClampToScreen(clip);
      for (int n = 0; n < kDemoTiles; ++n) {
        if (tiles[n] == 0) continue;
        // ClipSource moves tx and ty, so they are worked out afresh for each tile.
        int tx = x + kDemoTileWidth * (n % kDemoTileGrid);
        int ty = y + kDemoTileHeight * (n / kDemoTileGrid);
        const platform::Rect src = ClipSource(clip_area, tx, ty, tile_width[n], tile_height[n]);
        LockedSurfaceView dest(surface);
        LockedSurfaceView source(tiles[n]);
        WaveCopy(dest.view(), tx, ty, source.view(), src, phase);
      }
      break;
    }
    default:
      break;
  }
}

// key_test: whether the dither over skips the colour key (the plain copy follows colorKeyOn).
void DemoObject::DrawTile(int surface, int n, int x, int y, int power, bool key_test) {
  if (tiles[n] == 0) return;
  const platform::Rect src = ClipSource(ClampToScreen(clip), x, y, tile_width[n], tile_height[n]);
  if (src.Empty() || x > kScreenWidth || y > kScreenHeight) return;
  // The plain copy works on surface ids and returns before a lock is taken here; only the dithers
  // below need both surfaces locked for direct pixel access.
  if (power == kDemoPlainPower) {
    const platform::Rect to{x, y, x + src.Width(), y + src.Height()};
    platform::Copy(surface, to, tiles[n], src, color_key_on != 0);
    return;
  }
  LockedSurfaceView dest(surface);
  LockedSurfaceView source(tiles[n]);
  if (power < kDemoPlainPower) {
    DitherOver(dest.view(), x, y, source.view(), src, OverLevel(power),
               key_test ? std::optional<uint8_t>(color_key) : std::nullopt);
  } else {
    DitherTowardWhite(dest.view(), x, y, source.view(), src, WhiteLevel(power),
                      static_cast<uint8_t>(white_index));
  }
}

void DemoObject::DrawBuffer(int surface, int x, int y, int mode, int power) {
  if (mode != kDemoModePlain && mode != kDemoModeTranslucent) return;
  const platform::Rect src = ClipSource(ClampToScreen(clip), x, y, width, height);
  // The rows in pixels follow each other without gaps, so the pitch equals the width.
  const PixelView source{pixels.data(), width, height, width};
  LockedSurfaceView dest(surface);
  // Above 64 the blend's weights would leave the lookup's range: drawn as at 64.
  if (power == kDemoPlainPower || (mode == kDemoModeTranslucent && power > kDemoPlainPower)) {
    PlainCopy(dest.view(), x, y, source, src);
  } else if (power > kDemoPlainPower) {
    DitherTowardWhite(dest.view(), x, y, source, src, WhiteLevel(power),
                      static_cast<uint8_t>(white_index));
  } else if (mode == kDemoModeTranslucent && param != 0) {
    TranslucentBlend(dest.view(), x, y, source, src, OverLevel(power), palette, lookup);
  } else {
    DitherOver(dest.view(), x, y, source, src, OverLevel(power), std::nullopt);
  }
}

// The clip area itself is the rectangle. Power is capped at 64, so everything from 64 to 127 fills
// at the same level.
void DemoObject::FillRectangle(int surface, int power) {
  const platform::Rect area = ClampToScreen(clip);
  LockedSurfaceView dest(surface);
  DitherFill(dest.view(), area, OverLevel(std::min(power, kDemoPlainPower)),
             static_cast<uint8_t>(white_index));
}

}  // namespace zr3
