#include "tools/sample_data/cutscenes.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "tools/avi_writer.h"
#include "tools/bitmap_writer.h"
#include "tools/cutscene_archive.h"
#include "tools/cutscene_script_writer.h"
#include "tools/sample_data/canvas.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::CutsceneScriptWriter;

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kPaletteParam = kCutscenePaletteFirst * 1000 + kCutscenePaletteLast;
constexpr uint8_t kClear = kCutsceneKey;
constexpr uint8_t kBlack = 0;

platform::PaletteEntry Mix(platform::PaletteEntry a, platform::PaletteEntry b, double t) {
  auto at = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (y - x) * t));
  };
  return {at(a.red, b.red), at(a.green, b.green), at(a.blue, b.blue), 0};
}

void Ramp(std::vector<platform::PaletteEntry>& p, int first, int count, platform::PaletteEntry from,
          platform::PaletteEntry to) {
  for (int i = 0; i < count; ++i) p[first + i] = Mix(from, to, i / double(count - 1));
}

std::vector<platform::PaletteEntry> CutscenePalette() {
  std::vector<platform::PaletteEntry> p(256, {0, 0, 0, 0});
  Ramp(p, kCutsceneSkyTop, 20, {8, 10, 40, 0}, {150, 90, 130, 0});
  Ramp(p, kCutsceneSkyTop + 20, 12, {150, 90, 130, 0}, {250, 170, 90, 0});
  Ramp(p, kCutsceneHill, 16, {10, 40, 20, 0}, {90, 170, 80, 0});
  Ramp(p, kCutsceneLetters, 16, {90, 90, 100, 0}, {255, 255, 255, 0});
  Ramp(p, kCutsceneGold, 16, {120, 70, 10, 0}, {255, 240, 170, 0});
  Ramp(p, kCutsceneWater, 8, {20, 40, 90, 0}, {120, 160, 220, 0});
  return p;
}

Bytes Bitmap(const Canvas& c) {
  return tools::BuildBitmap8(c.Width(), c.Height(), c.Pixels(), CutscenePalette());
}

// The colour table alone, in a picture of one pixel: what the palette tracks load.
Bytes PalettePicture() {
  const uint8_t pixel = 0;
  return tools::BuildBitmap8(1, 1, std::span(&pixel, 1), CutscenePalette());
}

// Letters of the 5 x 7 font on the key colour, each row a step lighter down a ramp of 16.
Canvas Caption(std::string_view text, int scale, uint8_t ramp) {
  constexpr uint8_t kInk = 255;
  Canvas c(LettersWidth(text, scale) + 4, 8 * scale + 4, kClear);
  DrawLetters(c, 2, 2, text, kInk, scale);
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (c.Get(x, y) == kInk) c.Set(x, y, static_cast<uint8_t>(ramp + 15 - y * 10 / c.Height()));
    }
  }
  return c;
}

Canvas LogoPicture() {
  Canvas c(kScreenW, kScreenH, kBlack);
  const Canvas title = Caption("ZR3", 16, kCutsceneGold);
  c.Paste(title, (kScreenW - title.Width()) / 2, 130, kClear);
  const Canvas line = Caption("A SAMPLE DATA SET", 3, kCutsceneLetters);
  c.Paste(line, (kScreenW - line.Width()) / 2, 290, kClear);
  c.FillRect(170, 272, 300, 2, kCutsceneGold + 8);
  return c;
}

// A four-pointed star of gold and white on the key colour.
Canvas Sparkle() {
  Canvas c(32, 32, kClear);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = std::abs(x - 15.5), dy = std::abs(y - 15.5);
      const double d = std::min(dx * dy / 8 + (dx + dy) / 6, 99.0);
      if (d < 3.5) c.Set(x, y, static_cast<uint8_t>(kCutsceneGold + 15 - static_cast<int>(d * 4)));
    }
  }
  return c;
}

// A sky from night to dawn, twice as wide as the screen, with stars and far mountains.
Canvas SkyPanorama() {
  Canvas c(2 * kScreenW, kScreenH, kCutsceneSkyTop);
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const int shade = std::min(31, y * 32 / 360);
      uint8_t v = static_cast<uint8_t>(kCutsceneSkyTop + shade);
      if (y < 200 && Hash2(x, y, 11) < 40) v = kCutsceneLetters + 15;
      const double ridge = 330 + 30 * std::sin(x * 0.0098) + 14 * std::sin(x * 0.031 + 1.0);
      if (y > ridge) v = static_cast<uint8_t>(kCutsceneHill + std::min(3, (y - 330) / 30));
      c.Set(x, y, v);
    }
  }
  return c;
}

// The water's colour at a row of its strip and a column of its picture: bands eight rows high,
// shaded by column in steps of 40, alike in the first and the last 40 columns of the screen.
uint8_t WaterAt(int x, int y) {
  return static_cast<uint8_t>(kCutsceneWater + (y / 8 + (x / 40) % 3) % 8);
}

// Near hills on the key colour, to be drawn over the sky.
Canvas Hills() {
  Canvas c(kScreenW + 40, 200, kClear);
  std::vector<Point> outline{{0, 200}};
  for (int x = 0; x <= c.Width(); x += 8)
    outline.push_back({double(x), 90 - 50 * std::sin(x * 0.012)});
  outline.push_back({double(c.Width()), 200});
  c.FillPolygon(outline, kCutsceneHill + 6);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (c.Get(x, y) != kClear && Hash2(x / 3, y / 3, 21) % 5 == 0)
        c.Set(x, y, static_cast<uint8_t>(kCutsceneHill + 9 + Hash2(x, y, 22) % 4));
    }
  }
  // The shore under the water strip is water of the strip's edge colours, so that the columns a
  // wave's shift leaves unwritten at the screen's edges show water, not grass.
  for (int y = kWaterY - kHillsY; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) c.Set(x, y, WaterAt(0, y - (kWaterY - kHillsY)));
  }
  return c;
}

// A strip of water as wide as the screen: one picture tile, so the wave shifts every row as one.
// Where a row's shift leaves columns at the screen's edges unwritten, the hills below show their
// own water (see Hills).
Canvas Water() {
  Canvas c(kScreenW, kWaterH, kCutsceneWater);
  for (int y = 0; y < kWaterH; ++y) {
    for (int x = 0; x < c.Width(); ++x) c.Set(x, y, WaterAt(x, y));
  }
  return c;
}

// The sky's colour at a row of the screen (the panorama is drawn at the screen's top).
uint8_t SkyAt(int y) {
  return static_cast<uint8_t>(kCutsceneSkyTop + std::min(31, y * 32 / 360));
}

// A shooting star low in the sky: a short AVI video of RLE8 frames, a white head with a gold
// tail crossing the frame right to left, then empty sky. Its background is the sky's own
// gradient at the rows where the opening shows it, so only the star is seen.
Bytes ShootingStar() {
  constexpr int kFrames = 15;
  constexpr int kCrossing = 12;
  constexpr int kTail = 36;
  tools::AviVideo video;
  video.width = kStarVideoWidth;
  video.height = kStarVideoHeight;
  video.rle8 = true;
  const std::vector<platform::PaletteEntry> palette = CutscenePalette();
  for (size_t i = 0; i < palette.size(); ++i) {
    video.palette[i] = {palette[i].red, palette[i].green, palette[i].blue};
  }
  for (int k = 0; k < kFrames; ++k) {
    Canvas c(kStarVideoWidth, kStarVideoHeight, 0);
    for (int y = 0; y < kStarVideoHeight; ++y)
      c.FillRect(0, y, kStarVideoWidth, 1, SkyAt(kStarVideoY + y));
    if (k <= kCrossing) {
      const double t = k / double(kCrossing);
      const double hx = kStarVideoWidth - 20 - t * (kStarVideoWidth - 40);
      const double hy = 8 + t * (kStarVideoHeight - 24);
      for (int i = kTail; i >= 0; --i) {
        const int x = static_cast<int>(std::lround(hx + i * 0.9));
        const int y = static_cast<int>(std::lround(hy - i * 0.25));
        const uint8_t v = i < 3 ? kCutsceneLetters + 15
                                : static_cast<uint8_t>(kCutsceneGold + 15 - i * 15 / kTail);
        if (x >= 0 && x < kStarVideoWidth && y >= 0 && y < kStarVideoHeight) c.Set(x, y, v);
        if (i < 3 && y + 1 < kStarVideoHeight) c.Set(x, y + 1, v);
      }
    }
    video.frames.push_back({tools::AviRle8Frame(c.Width(), c.Height(), c.Pixels()), true, {}});
  }
  return tools::BuildAvi(video);
}

// Lines common to both scenes: a cue slot and the palette track (track 0).
void Opening(CutsceneScriptWriter& w, int last, const char* cue) {
  w.Add("Play", {0, 1, last - 1, 0, std::string(cue)}).Add("Last", {last});
  w.Device(0, "HD", "ZR3\\", 0);  // the program directory replaces it
  w.Add("Object", {0}).Add("View", {0}).Add("Delete", {last - 1});
  w.Add("Load", {0, kPaletteParam, 0, 10, std::string("00000.")});
}

// The logo: 2 seconds; the palette fades the gold letters in from black and out again, and a
// sparkle passes over them.
CutsceneScriptWriter LogoScript() {
  constexpr int kLast = 30;
  CutsceneScriptWriter w;
  Opening(w, kLast, "logo");
  w.Add("PowerTo", {0, 8, 0, 64}).Add("PowerTo", {22, 29, 64, 0});
  w.Add("Object", {1}).Add("View", {0}).Add("Delete", {kLast - 1});
  w.Add("Load", {0, 0, 0, 0, std::string("00001.")});
  w.Add("Object", {2}).Add("ColorKey", {1, 0, kClear}).Add("View", {6}).Add("Delete", {24});
  w.Add("Load", {6, 0, 0, 0, std::string("00002.")});
  w.Add("MoveTo2", {0, 18, 180, 150, 430, 150, 0, 0});
  w.Add("PowerTo", {0, 6, 0, 64}).Add("PowerTo", {12, 18, 64, 0});
  return w;
}

// The opening: 6 seconds; the sky scrolls by (drawn repeated), hills and water in front, two
// captions screen in and out, and a dithered curtain closes the scene.
CutsceneScriptWriter OpeningScript() {
  constexpr int kLast = 90;
  CutsceneScriptWriter w;
  Opening(w, kLast, "opening");
  w.Add("PowerTo", {0, 12, 0, 64}).Add("PowerTo", {78, 89, 64, 0});
  w.Add("Object", {1}).Add("View", {0}).Add("Delete", {kLast - 1}).Add("Mode", {1});
  w.Add("Load", {0, 0, 0, 0, std::string("00001.")});
  w.Add("MoveTo", {0, 89, 0, 0, -360, 0});
  w.Add("Object", {2}).Add("ColorKey", {1, 0, kClear}).Add("View", {0}).Add("Delete", {kLast - 1});
  w.Add("Load", {0, 0, 0, 0, std::string("00002.")});
  w.Add("MoveTo", {0, 89, 0, kHillsY, -24, kHillsY});
  w.Add("Object", {3}).Add("View", {0}).Add("Delete", {kLast - 1}).Add("Mode", {2});
  w.Add("Load", {0, 0, 0, 0, std::string("00003.")});
  w.Add("MoveTo", {0, 89, 0, kWaterY, 0, kWaterY});
  w.Add("PowerTo", {0, 89, 1, 127});
  w.Add("Object", {4}).Add("ColorKey", {1, 0, kClear}).Add("View", {8}).Add("Delete", {44});
  w.Add("Load", {8, 0, 0, 0, std::string("00004.")});
  w.Add("MoveTo", {0, 36, 80, 100, 80, 100});
  w.Add("PowerTo", {0, 8, 0, 64}).Add("PowerTo", {28, 36, 64, 0});
  w.Add("Object", {5}).Add("ColorKey", {1, 0, kClear}).Add("View", {46}).Add("Delete", {80});
  w.Add("Load", {46, 0, 0, 0, std::string("00005.")});
  w.Add("MoveTo", {0, 34, 80, 140, 80, 140});
  w.Add("PowerTo", {0, 8, 0, 64}).Add("PowerTo", {26, 34, 64, 0});
  w.Add("Object", {6}).Add("View", {80}).Add("Delete", {kLast - 1});
  w.Add("Load", {80, 0, 0, 3, std::string("curtain")});
  w.Add("PowerTo", {0, 9, 0, 64});
  // The shooting star: one second of video from frame 52, its last (empty) frame held after.
  w.Add("Object", {7}).Add("View", {52}).Add("Delete", {76});
  w.Add("Load", {52, 0, 0, 6, std::string(kStarVideoName)});
  w.Add("MoveTo", {0, 24, kStarVideoX, kStarVideoY, kStarVideoX, kStarVideoY});
  return w;
}

Bytes Text(const CutsceneScriptWriter& w) {
  const std::string text = w.Text();
  return Bytes(text.begin(), text.end());
}

}  // namespace

std::map<std::string, Bytes> CutsceneFiles() {
  std::map<std::string, Bytes> files;
  files["ZR3_DT10.W"] = Text(LogoScript());
  files["ZR3_DT10.DAT"] = tools::BuildCutsceneArchive({
      {"palette.bmp", PalettePicture()},
      {"logo.z", tools::BuildZImage(Bitmap(LogoPicture()))},
      {"sparkle.bmp", Bitmap(Sparkle())},
  });
  files["ZR3_DT07.W"] = Text(OpeningScript());
  files["ZR3_DT07.M"] = files["ZR3_DT07.W"];
  files[kStarVideoName] = ShootingStar();
  files["ZR3_DT07.DAT"] = tools::BuildCutsceneArchive({
      {"palette.bmp", PalettePicture()},
      {"sky.z", tools::BuildZImage(Bitmap(SkyPanorama()))},
      {"hills.z", tools::BuildZImage(Bitmap(Hills()))},
      {"water.bmp", Bitmap(Water())},
      {"caption1.bmp", Bitmap(Caption("LONG AGO, BEYOND THE HILLS", 3, kCutsceneLetters))},
      {"caption2.bmp", Bitmap(Caption("A NEW DAY BEGAN", 4, kCutsceneGold))},
  });
  return files;
}

}  // namespace zr3::sample
