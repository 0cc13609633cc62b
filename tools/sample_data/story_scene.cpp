/*
 * Draws the three 400-pixel-wide images of a story scene in code and returns them keyed by entry
 * id: a soft-edged mask, the tale's lines of text, and a night landscape taller than the window.
 * Each is painted on its own Canvas, copied into a PictureData by FromCanvas and packed by
 * PictureEntry. Only the landscape is given colours, by Ramp after painting; the mask and the text
 * hold plain values from 0 to 15.
 */
#include "tools/sample_data/story_scene.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/sample_data/canvas.h"

namespace zr3::sample {

namespace {

constexpr int32_t kMaskEntry = 0x901C;
constexpr int32_t kTextEntry = 0x9021;
constexpr int32_t kPictureEntry = 0x9015;
constexpr int kWindowW = 400;
constexpr int kWindowH = 200;
// The pan's 90 rows are this height less the window's: 290 - 200.
constexpr int kPictureH = 290;  // the view pans from row 90 up to row 0
constexpr int kTextH = 400;

// The picture's colours: a night sky 16..31, stars 32..35, hills 36..43, the lake 44..51,
// houses 52..59, window light 60..63.
constexpr uint8_t kSky = 16;
// The ranges abut, each base being the one before plus its count (16 + 16 = 32), so widening one
// means moving all that follow.
constexpr uint8_t kStar = 32;
constexpr uint8_t kHills = 36;
constexpr uint8_t kLake = 44;
constexpr uint8_t kHouse = 52;
constexpr uint8_t kLight = 60;

struct Rgb {
  double r, g, b;
};

// Both ends are included: entry first is exactly a and the last exactly b. Mixing in double lets a
// channel fall as well as rise, as the lake's blue does from 96 to 40 in steps of 8.
void Ramp(tools::PictureData& p, int first, int count, Rgb a, Rgb b) {
  for (int i = 0; i < count; ++i) {
    // A single colour takes a, avoiding a division by zero.
    const double t = count > 1 ? i / (count - 1.0) : 0;
    p.SetColour(first + i, static_cast<uint8_t>(a.r + (b.r - a.r) * t),
                static_cast<uint8_t>(a.g + (b.g - a.g) * t),
                static_cast<uint8_t>(a.b + (b.b - a.b) * t));
  }
}

tools::PictureData FromCanvas(const Canvas& c) {
  tools::PictureData p;
  p.width = static_cast<uint32_t>(c.Width());
  p.height = static_cast<uint32_t>(c.Height());
  p.pixels = c.Pixels();
  return p;
}

// 15 inside a rounded rectangle, then darkening steps 7 down to 1 over its soft edge, then 0.
tools::PictureData Mask() {
  Canvas c(kWindowW, kWindowH, 0);
  for (int y = 0; y < kWindowH; ++y) {
    for (int x = 0; x < kWindowW; ++x) {
      const double dx = std::max(0.0, std::abs(x - 199.5) - 172);
      const double dy = std::max(0.0, std::abs(y - 99.5) - 72);
      const double d = std::hypot(dx, dy);
      const int step = static_cast<int>(d / 3);
      // The plateau ends at x 27, where d is 0.5; x 26 has d 1.5 and gives 7, x 7 has 20.5 and
      // gives 1, and from 21 on it is 0.
      c.Set(x, y, d < 1 ? 15 : step < 7 ? static_cast<uint8_t>(7 - step) : 0);
    }
  }
  return FromCanvas(c);
}

// The second wave adds at most a third of a, so a ridge stays within 4a/3 of its base: the near
// one between rows 182 and 210, above the lake's top at 226.
double Ridge(int x, double base, double a, double f, double phase) {
  return base + a * std::sin(x * f + phase) + a / 3 * std::sin(x * f * 2.7 + phase * 1.9);
}

// The village by the starlit lake, long ago.
tools::PictureData Picture() {
  Canvas c(kWindowW, kPictureH, kSky);
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kWindowW; ++x) {
      const double t = std::clamp(y / 200.0, 0.0, 1.0);
      // The factor 15.99 keeps t = 1 on the sky's last colour, 31; row 100 gives 7, colour 23.
      c.Set(x, y, static_cast<uint8_t>(kSky + std::min(15, static_cast<int>(t * 15.99))));
      if (y < 170 && Hash2(x, y, 11) % 97 == 0) {
        c.Set(x, y, static_cast<uint8_t>(kStar + Hash2(x, y, 12) % 4));
      }
    }
  }
  for (int x = 0; x < kWindowW; ++x) {
    const int far = static_cast<int>(Ridge(x, 170, 14, 0.021, 0.4));
    const int near = static_cast<int>(Ridge(x, 196, 10, 0.034, 2.1));
    // Painted back to front: each fill runs to the bottom edge and the next covers it, hiding
    // stars behind the hills.
    for (int y = far; y < kPictureH; ++y) c.Set(x, y, static_cast<uint8_t>(kHills + 1));
    for (int y = near; y < kPictureH; ++y) c.Set(x, y, static_cast<uint8_t>(kHills + 4));
    for (int y = 226; y < kPictureH; ++y) {
      const bool glint = Hash2(x / 3, y, 21) % 23 == 0;
      // The lake's 64 rows make eight bands of eight; row 289 gives 63 * 8 / 64 = 7, the last lake
      // colour. A taller picture would run into the house colours.
      c.Set(x, y, static_cast<uint8_t>(glint ? kStar + 2 : kLake + (y - 226) * 8 / 64));
    }
  }
  // Houses on the near shore, their windows lit.
  for (int k = 0; k < 5; ++k) {
    // Walls end at row 218 or 224, just short of the water.
    const int x = 40 + 70 * k, y = 196 + (k % 2) * 6;
    c.FillRect(x, y, 30, 22, static_cast<uint8_t>(kHouse + 2 + k % 3));
    c.FillPolygon({{x - 4.0, y + 0.5}, {x + 15.0, y - 14.0}, {x + 34.0, y + 0.5}}, kHouse);
    c.FillRect(x + 6, y + 7, 6, 6, static_cast<uint8_t>(kLight + 2));
    c.FillRect(x + 18, y + 7, 6, 6, static_cast<uint8_t>(kLight + 3));
  }
  tools::PictureData p = FromCanvas(c);
  Ramp(p, kSky, 16, {4, 6, 24}, {40, 52, 110});
  Ramp(p, kStar, 4, {180, 180, 200}, {255, 250, 220});
  Ramp(p, kHills, 8, {10, 14, 22}, {40, 50, 60});
  Ramp(p, kLake, 8, {30, 44, 96}, {8, 12, 40});
  Ramp(p, kHouse, 8, {30, 22, 18}, {110, 80, 60});
  Ramp(p, kLight, 4, {200, 150, 60}, {255, 230, 140});
  return p;
}

uint8_t FullInk(int, int) {
  return 15;
}

// One line of the story at a source row, centred, with a faint outline; the line in plain letters
// when no Japanese face is installed.
void Line(Canvas& c, int row, std::string_view japanese, std::string_view ascii) {
  // A width of 0 selects the plain letters.
  const int width = JapaneseWidth(japanese, 16, 1);
  if (width > 0) {
    DrawJapanese(c, (kWindowW - width) / 2, row + 2, japanese, 16, 1, FullInk, 4);
    return;
  }
  DrawLetters(c, (kWindowW - LettersWidth(ascii, 1)) / 2, row + 6, ascii, 15, 1);
}

// The lines of scene 1 lie at source rows 100 to 260, twenty rows apart; its closing block at
// 300.
tools::PictureData Text() {
  Canvas c(kWindowW, kTextH, 0);
  Line(c, 100, "むかし、この村の北には湖があった。", "LONG AGO A LAKE LAY NORTH OF HERE.");
  Line(c, 120, "夜になると星の光が降りそそぎ、", "AT NIGHT THE STARLIGHT FELL INTO IT,");
  Line(c, 140, "人々はそれを「星の水」と呼んだ。", "AND PEOPLE CALLED IT STAR WATER.");
  Line(c, 160, "ある夜、星の水は消えてしまった。", "ONE NIGHT THE STAR WATER WAS GONE.");
  Line(c, 180, "村の若者たちは旅に出たが、", "THE YOUNG FOLK SET OUT TO FIND IT,");
  Line(c, 200, "誰ひとり戻らなかった……。", "BUT NONE OF THEM CAME BACK...");
  Line(c, 220, "それから百年。", "A HUNDRED YEARS HAVE PASSED.");
  Line(c, 240, "湖のあとには花の野原が広がり、", "FLOWERS GROW WHERE THE LAKE WAS,");
  Line(c, 260, "星の水は今もどこかで眠っているという。", "AND THE STAR WATER SLEEPS SOMEWHERE.");
  Line(c, 340, "―― 長老の昔話より", "- AS THE ELDER TELLS IT");
  return FromCanvas(c);
}

}  // namespace

std::map<int32_t, tools::Bytes> StorySceneEntries() {
  return {{kMaskEntry, tools::PictureEntry(Mask())},
          {kTextEntry, tools::PictureEntry(Text())},
          {kPictureEntry, tools::PictureEntry(Picture())}};
}

}  // namespace zr3::sample
