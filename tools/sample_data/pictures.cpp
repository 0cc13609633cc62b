/*
 * Paints the sample's pictures and sprite sheets from formulas instead of loading them. A picture
 * is drawn as colour numbers on a Canvas, InterfacePicture turns that into PictureData with the
 * shared palette, and the title and the world map then add ramps for their own colours, which has
 * to come after that call because it starts from a new PictureData. Sheets are plain byte arrays
 * with no palette, in which value 16 is transparent. Smooth shading goes through Dithered, and
 * irregular detail comes from Hash2 on coordinates with a fixed seed.
 */
#include "tools/sample_data/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "tools/sample_data/canvas.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::PictureData;

// Pixel values as stored. In pictures 16 is an opaque colour; in sheets it is transparent.
constexpr uint8_t kBlack = 0;
// Equal to kBlue, so a sheet cannot show the darkest blue: it would become a hole. The window
// skins therefore take their blues from kBlue + 2 upward.
constexpr uint8_t kClear = 16;
constexpr uint8_t kBlue = 16;  // 16..29, dark to light
constexpr uint8_t kGold = 30;  // 30..37, dark gold to almost white
constexpr uint8_t kGrey = 38;  // 38..47, dark to light
constexpr uint8_t kRed = 49;
constexpr uint8_t kYellow = 52;
constexpr uint8_t kWhite = 53;
constexpr uint8_t kOrange = 55;
constexpr uint8_t kShade = 62;   // becomes the darkening shade code
// InterfacePicture sets 0..9, 16..62 and 255. A picture's own colours must stay clear of those, as
// the title's 64..87 and the world map's 128..175 do.
constexpr uint8_t kOwnArt = 64;  // 64..87: a picture's own colours

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Holds each threshold 0..15 once, spread so that the pixels below a given level lie evenly apart.
// Both Dithered and the wipe masks in IconSheet rely on that.
constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Rgb {
  double r, g, b;
};

void SetRgb(PictureData& p, int index, Rgb c) {
  // Ramps give fractional values, so they are rounded and then held to 0..255 before narrowing;
  // without the clamp an excess would wrap round to a wrong colour.
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  p.SetColour(index, byte(c.r), byte(c.g), byte(c.b));
}

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// count entries from first, evenly from a to b.
void Ramp(PictureData& p, int first, int count, Rgb a, Rgb b) {
  // Dividing by count - 1 makes the last entry exactly b. A ramp of one entry would divide by
  // zero, so it takes a instead.
  for (int i = 0; i < count; ++i)
    SetRgb(p, first + i, Mix(a, b, count > 1 ? i / (count - 1.0) : 0));
}

// The canvas as a picture with the interface colours every frame picture carries: the text colours
// and their gradients, the window and gauge colours.
PictureData InterfacePicture(const Canvas& c) {
  PictureData p;
  // The first ten static colours of a Windows palette, at their usual indices.
  const Rgb statics[10] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                           {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                           {192, 220, 192}, {166, 202, 240}};
  for (int i = 0; i < 10; ++i) SetRgb(p, i, statics[i]);
  SetRgb(p, 255, {255, 255, 255});
  Ramp(p, kBlue, 14, {8, 10, 40}, {170, 200, 255});
  Ramp(p, kGold, 8, {120, 80, 20}, {255, 248, 230});
  Ramp(p, kGrey, 10, {24, 24, 28}, {230, 230, 235});
  // The order is tied to the constants above: these land on 48..55, so entry 1 is kRed (49), entry
  // 4 kYellow (52), entry 5 kWhite (53) and entry 7 kOrange (55).
  const Rgb accents[8] = {{120, 20, 20},  {230, 50, 40},   {60, 170, 70},   {150, 200, 255},
                          {255, 230, 90}, {255, 255, 255}, {200, 200, 210}, {255, 150, 40}};
  for (int i = 0; i < 8; ++i) SetRgb(p, 48 + i, accents[i]);
  Ramp(p, 56, 4, {70, 45, 25}, {150, 110, 60});
  Ramp(p, 60, 3, {60, 100, 50}, {130, 180, 90});
  p.width = c.Width();
  p.height = c.Height();
  p.pixels = c.Pixels();
  return p;
}

// Between two neighbouring colours of a ramp, by an ordered dither of the fraction.
uint8_t Dithered(int first, int count, double t, int x, int y) {
  const double f = std::clamp(t, 0.0, 1.0) * (count - 1);
  const int base = static_cast<int>(f);
  // The fraction is the share of pixels that take the next colour. With count 4 and t 0.5, f is
  // 1.5: base is 1 and 8 is compared with threshold + 0.5, so thresholds 0..7 go up and half the
  // pixels get colour 2. A fraction of zero raises none, which keeps whole steps flat.
  const bool up = (f - base) * 16 > kBayer4[y & 3][x & 3] + 0.5;
  return static_cast<uint8_t>(first + std::min(base + (up ? 1 : 0), count - 1));
}

// Passed to DrawJapanese as the ink for a row: palest gold at the top, darkest at the bottom. With
// 32 rows, row 0 gives kGold + 7 and row 31 gives 31 * 8 / 32 = 7 steps down, kGold.
uint8_t GoldInk(int row, int rows) {
  return static_cast<uint8_t>(kGold + 7 - std::clamp(row * 8 / std::max(rows, 1), 0, 7));
}

// ---- the title ----

constexpr int kSkyColours = 16;  // 64..79
constexpr uint8_t kFarHills = kOwnArt + 16;
constexpr uint8_t kNearHills = kOwnArt + 18;
constexpr uint8_t kWater = kOwnArt + 20;  // 84..87
constexpr int kHorizon = 330;

// The power above 1 holds the dark colours further down the sky: halfway, at y 165, t is about
// 0.38 rather than 0.5. y must not be negative, since pow has no real result there.
uint8_t SkyAt(int x, int y) {
  return Dithered(kOwnArt, kSkyColours, std::pow(y / double(kHorizon), 1.4), x, y);
}

// The three waves add up to at most 56, so this ridge stays within y 194..306, above the horizon
// at 330. NearRidge likewise stays within 254..330.
double FarRidge(int x) {
  return 250 + 30 * std::sin(x * 0.013) + 18 * std::sin(x * 0.037 + 1) + 8 * std::sin(x * 0.09 + 2);
}

double NearRidge(int x) {
  return 292 + 22 * std::sin(x * 0.021 + 3) + 11 * std::sin(x * 0.057) + 5 * std::sin(x * 0.13);
}

void DrawSky(Canvas& c) {
  constexpr int kMoonX = 560, kMoonY = 70, kMoonR = 30;
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      uint8_t v = SkyAt(x, y);
      // Stars thin out toward the hills: the threshold falls from 85 at the top to 30 at y 219. A
      // second seed picks the colour, so that it does not depend on the value that made the star.
      if (y < 220 && static_cast<int>(Hash2(x, y, 1)) < 30 + (220 - y) / 4)
        v = Hash2(x, y, 2) & 1 ? kWhite : kGold + 6;
      const int dx = x - kMoonX, dy = y - kMoonY;
      const int ex = x - (kMoonX - 13), ey = y - (kMoonY - 8);
      // A crescent: inside the moon's disc but outside a disc of radius 27 set 13 left and 8 up,
      // which leaves the lower right lit. Tested after the stars so that none shows on the lit
      // part.
      if (dx * dx + dy * dy <= kMoonR * kMoonR && ex * ex + ey * ey > 27 * 27) v = kGold + 7;
      c.Set(x, y, v);
    }
  }
}

void DrawHills(Canvas& c) {
  for (int x = 0; x < kScreenW; ++x) {
    const int far = static_cast<int>(FarRidge(x));
    const int near = static_cast<int>(NearRidge(x));
    for (int y = far; y < kHorizon; ++y) c.Set(x, y, y == far ? kFarHills : kFarHills + 1);
    // Drawn after the far hills so that the near ones cover them. Both fill down to the horizon,
    // with a lighter single pixel along the ridge.
    for (int y = near; y < kHorizon; ++y) c.Set(x, y, y == near ? kNearHills : kNearHills + 1);
  }
}

// The lake mirrors the sky in streaks, with the moon's path across it.
void DrawLake(Canvas& c) {
  for (int y = kHorizon; y < kScreenH; ++y) {
    const double depth = (y - kHorizon) / double(kScreenH - kHorizon);
    for (int x = 0; x < kScreenW; ++x) {
      uint8_t v = Dithered(kWater, 4, 1.0 - depth, x, y);
      const int streak = static_cast<int>(Hash2(x / 24, y, 3) % 100);
      // Goes up the sky one row for every two rows of lake, so the 150 lake rows reflect sky rows
      // 329 down to 255. The colour is computed afresh, not read from the canvas, so the hills are
      // not mirrored.
      if (streak < 6) v = SkyAt(x, kHorizon - 1 - (y - kHorizon) / 2);
      // 560 is the moon's x in DrawSky and has to move with it. The path widens from 10 pixels
      // either side at the horizon to 39 at the bottom, and about a third of its 6 x 2 cells
      // glitter.
      if (std::abs(x - 560) < 10 + (y - kHorizon) / 5 && Hash2(x / 6, y / 2, 4) % 3 == 0) {
        v = kGold + 6;
      }
      c.Set(x, y, v);
    }
  }
}

void DrawCentredLetters(Canvas& c, int y, std::string_view text, uint8_t ink, int scale) {
  DrawLetters(c, (c.Width() - LettersWidth(text, scale)) / 2, y, text, ink, scale);
}

// ---- sheets ----

constexpr int kSlotW = 36;
constexpr int kSlotH = 32;
constexpr int kShapes = 40;

// A 32 x 32 shape on a transparent canvas, filled with fill and outlined in black.
Canvas Shape(const std::vector<Point>& outline, uint8_t fill) {
  Canvas c(32, 32, kClear);
  c.FillPolygon(outline, fill);
  c.Outline(fill, kClear, kBlack);
  return c;
}

// An arrow of half-length len centred on the hot spot (15, 15), pointing along (dx, dy).
Canvas DirectionArrow(int dx, int dy, double len) {
  // Scaling to a unit vector gives diagonal arrows the same length as straight ones. The direction
  // must not be (0, 0), which would divide by zero.
  const double norm = std::sqrt(double(dx * dx + dy * dy));
  const double ux = dx / norm, uy = dy / norm;
  const Point local[] = {{-len, -2},   {len - 5, -2}, {len - 5, -6}, {len, 0},
                         {len - 5, 6}, {len - 5, 2},  {-len, 2}};
  std::vector<Point> points;
  for (const Point& p : local)
    points.push_back({15.5 + p.x * ux - p.y * uy, 15.5 + p.x * uy + p.y * ux});
  return Shape(points, kWhite);
}

Canvas PlainArrow(uint8_t fill) {
  return Shape({{6, 6}, {6, 24}, {10, 20}, {13, 27}, {16, 26}, {13, 19}, {19, 19}}, fill);
}

// size is the distance from the centre to the tip; the base lies half that far on the other side.
// shift moves the shape down for directions 0 and 1 and right for the others, whichever way the
// tip points.
Canvas Triangle(int direction, int shift, uint8_t fill, double size) {
  const double c = 15.5;
  std::vector<Point> t;
  switch (direction) {
    case 0:
      t = {{c, c - size + shift},
           {c + size, c + size / 2 + shift},
           {c - size, c + size / 2 + shift}};
      break;
    case 1:
      t = {{c - size, c - size / 2 + shift},
           {c + size, c - size / 2 + shift},
           {c, c + size + shift}};
      break;
    case 2:
      t = {{c - size + shift, c},
           {c + size / 2 + shift, c - size},
           {c + size / 2 + shift, c + size}};
      break;
    default:
      t = {{c + size + shift, c},
           {c - size / 2 + shift, c - size},
           {c - size / 2 + shift, c + size}};
      break;
  }
  return Shape(t, fill);
}

// Clockwise from left, with y growing downward. PointerShape indexes it by the shape's place in
// its group of eight.
constexpr int kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                   {1, 0},  {1, 1},   {0, 1},  {-1, 1}};

Canvas PointerShape(int shape) {
  if (shape < 8) return DirectionArrow(kDirections[shape][0], kDirections[shape][1], 9);
  if (shape >= 16 && shape < 24) {
    return DirectionArrow(kDirections[shape - 16][0], kDirections[shape - 16][1], 6);
  }
  if (shape >= 24 && shape < 32) {
    return DirectionArrow(kDirections[shape - 24][0], kDirections[shape - 24][1], 13);
  }
  if (shape == 9) return PlainArrow(kGrey + 7);
  if (shape >= 10 && shape <= 13)
    return Triangle(shape - 10, 0, kYellow, 9);  // up, down, left, right
  return PlainArrow(kWhite);
}

// ---- icons ----

constexpr int kIcon = 16;

// An icon is 256 bytes in a row, not a cell in a wide bitmap. All of them are written, clear ones
// included, so a later call fully replaces an earlier icon. sx and sy pick a 16 x 16 piece of a
// larger canvas; index is not checked against the sheet's size.
void PutIcon(Bytes& sheet, int index, const Canvas& c, int sx = 0, int sy = 0) {
  for (int y = 0; y < kIcon; ++y) {
    for (int x = 0; x < kIcon; ++x) sheet[index * 256 + y * kIcon + x] = c.Get(sx + x, sy + y);
  }
}

// A window skin: a rounded frame over rows 0..43 (rows 44..47 are never drawn), two border lines
// and the inside.
Canvas Skin(uint8_t outer, uint8_t inner, uint8_t inside) {
  constexpr int kRight = 47, kBottom = 43, kRadius = 4;
  Canvas c(48, 48, kClear);
  for (int y = 0; y <= kBottom; ++y) {
    for (int x = 0; x <= kRight; ++x) {
      double inset = std::min({x, kRight - x, y, kBottom - y});
      const int cx = x < kRadius ? kRadius : (x > kRight - kRadius ? kRight - kRadius : x);
      const int cy = y < kRadius ? kRadius : (y > kBottom - kRadius ? kBottom - kRadius : y);
      // In a corner square the inset is measured from the arc's centre instead of the edges. Pixel
      // (0, 0) gives 4 - 5.66 = -1.66 and stays clear, while (1, 1) gives -0.24 and becomes the
      // outer line.
      if (cx != x && cy != y) inset = kRadius - std::hypot(x - cx, y - cy);
      if (inset < -0.5) continue;
      c.Set(x, y, inset < 0.5 ? outer : (inset < 1.5 ? inner : inside));
    }
  }
  return c;
}

Canvas SmallShape(int kind, uint8_t fill) {
  Canvas c(16, 16, kClear);
  switch (kind) {
    case 0:
      c.Disc(7, 7, 5, fill);
      break;
    case 1:
      c.FillRect(3, 3, 10, 10, fill);
      break;
    case 2:
      c.FillPolygon({{8, 2}, {14, 8}, {8, 14}, {2, 8}}, fill);
      break;
    default:
      c.FillPolygon({{8, 2}, {14, 13}, {2, 13}}, fill);
      break;
  }
  c.Outline(fill, kClear, kBlack);
  return c;
}

// A 16 x 16 view of a 32 x 32 shape's middle.
Canvas Shrunk(const Canvas& big) {
  Canvas c(16, 16, kClear);
  // This crops rather than scales, so the shape has to fit within 8..23 of the big canvas. The
  // marks allow for it: size 5 with a shift of 2, or size 4 with a shift of 3, puts the tip at
  // 22.5 at the furthest.
  c.Paste(big, -8, -8);
  return c;
}

// ---- the world map ----

constexpr int kMapW = 820;
constexpr int kMapH = 576;
// The bands follow one another without gaps. Each count must agree with the one in Terrain and
// with the ramp in WorldMapPicture, or the terrain shows a neighbouring band's colours.
constexpr int kSea = 128;    // 16 colours, deep to shallow
constexpr int kSand = 144;   // 4
constexpr int kGrass = 148;  // 12, meadow to forest
constexpr int kHills = 160;  // 8
constexpr int kSnow = 168;   // 4
constexpr uint8_t kTownRed = 172;
constexpr uint8_t kTownEdge = 174;

// Runs from 0 to 1 with no slope at either end, so neighbouring noise cells join without a visible
// crease.
double Smooth(double t) {
  return t * t * (3 - 2 * t);
}

// Hashes the four surrounding grid points and blends them, first along x and then along y. The
// grid points depend only on position and seed, so adjoining cells agree on their shared edge.
double ValueNoise(double x, double y, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = Smooth(x - ix), fy = Smooth(y - iy);
  auto v = [&](int i, int j) { return Hash2(ix + i, iy + j, seed) / 65535.0; };
  const double top = v(0, 0) + (v(1, 0) - v(0, 0)) * fx;
  const double bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * fx;
  return top + (bottom - top) * fy;
}

double Height(int x, int y, const std::vector<TownMark>& towns) {
  double h = 0, amp = 0.5, freq = 1 / 110.0;
  // Four layers of noise, each with half the strength and twice the detail of the one before, from
  // 110 pixels a cell down to under 14. Their strengths add up to 0.9375, and the 0.55 taken off
  // next puts sea level at 0.
  for (int o = 0; o < 4; ++o, amp /= 2, freq *= 2) h += amp * ValueNoise(x * freq, y * freq, 7 + o);
  h -= 0.55;
  // Towns stand on meadows: the ground around them is drawn towards meadow height.
  for (const TownMark& t : towns) {
    const double dx = x - ((t.column + 1) * 16 + 8), dy = y - ((t.row + 1) * 14 + 7);
    // 1 at the town's centre, fading over some 45 pixels. At the centre the height becomes exactly
    // 0.08, inside Terrain's meadow band of 0.03 to 0.22.
    const double near = std::exp(-(dx * dx + dy * dy) / (2 * 45.0 * 45.0));
    h = h * (1 - near) + 0.08 * near;
  }
  // The last 60 pixels before the border sink toward the sea, by 0.4 at the very edge and by 0.2
  // at 30 pixels in.
  const double edge = std::min({x, kMapW - 1 - x, y, kMapH - 1 - y}) / 60.0;
  return edge < 1 ? h - (1 - edge) * 0.4 : h;
}

// The limits are tested from low to high and each band is rescaled to 0..1 for its own ramp. A
// height of 0.08 gives 0.05 / 0.19, about 0.26, which dithers between grass colours 150 and 151.
// Depths below -0.35 and heights above 0.43 stay at the end colours.
uint8_t Terrain(double h, int x, int y) {
  if (h < 0) return Dithered(kSea, 16, 1 + h / 0.35, x, y);
  if (h < 0.03) return Dithered(kSand, 4, h / 0.03, x, y);
  if (h < 0.22) return Dithered(kGrass, 12, (h - 0.03) / 0.19, x, y);
  if (h < 0.33) return Dithered(kHills, 8, (h - 0.22) / 0.11, x, y);
  return Dithered(kSnow, 4, (h - 0.33) / 0.1, x, y);
}

}  // namespace

PictureData TitlePicture() {
  Canvas c(kScreenW, kScreenH, kBlack);
  // Back to front: the hills cover the lower sky, and the lake starts where both end.
  DrawSky(c);
  DrawHills(c);
  DrawLake(c);
  // Both lines stay above the title menu, whose window starts at y 132.
  const char* title = "ゾルテア Ⅲ";
  DrawJapanese(c, (kScreenW - JapaneseWidth(title, 32, 2)) / 2, 30, title, 32, 2, GoldInk, kBlue);
  DrawCentredLetters(c, 104, "SAMPLE DATA", kWhite, 2);
  DrawCentredLetters(c, 464, "MADE UP FOR THE ZR3 PROJECT", kGrey + 8, 1);
  PictureData p = InterfacePicture(c);
  // SkyAt treats these two ramps as one run of 16, so the end of the first and the start of the
  // second must stay close or a band shows in the sky.
  Ramp(p, kOwnArt, 8, {6, 8, 36}, {60, 50, 120});
  Ramp(p, kOwnArt + 8, 8, {90, 60, 130}, {250, 165, 100});
  SetRgb(p, kFarHills, {90, 70, 120});
  SetRgb(p, kFarHills + 1, {55, 45, 85});
  SetRgb(p, kNearHills, {50, 40, 70});
  SetRgb(p, kNearHills + 1, {22, 20, 42});
  Ramp(p, kWater, 4, {12, 20, 48}, {60, 80, 140});
  return p;
}

// The play view (32, 16)-(608, 368) black inside a bevelled stone frame; the party panels'
// strip below it.
PictureData PlayFramePicture() {
  Canvas c(kScreenW, kScreenH, kBlue);
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      // Bricks of 24 x 12, with every other row shifted by half a brick. The tone is hashed from
      // the brick's column and row, so a whole brick has one of three tones.
      const int row = y / 12, shift = (row & 1) * 12;
      const bool mortar = y % 12 == 0 || (x + shift) % 24 == 0;
      c.Set(x, y,
            mortar ? kBlue : static_cast<uint8_t>(kBlue + 2 + Hash2((x + shift) / 24, row, 5) % 3));
    }
  }
  // Each rectangle covers the middle of the one before and leaves a 2-pixel rim of it, so the
  // order makes the bevel.
  c.FillRect(28, 12, 584, 360, kBlue + 9);
  c.FillRect(30, 14, 580, 356, kBlue + 5);
  c.FillRect(32, 16, 576, 352, kBlack);
  c.FillRect(30, 374, 580, 100, kBlue + 5);
  c.FillRect(32, 376, 576, 96, kBlue + 1);
  return InterfacePicture(c);
}

// A soft-edged window in the upper middle, where picture scenes show their pictures: the scenes'
// 400 x 200 window at (120, 80), whose mask fades its picture out toward its edges.
PictureData SceneFramePicture() {
  Canvas c(kScreenW, kScreenH, kBlue);
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      // Distance beyond a black rectangle reaching 176 and 76 pixels from (320, 180). The fade
      // takes 24 pixels, so it ends on the scene window's edges: 320 - 176 - 24 = 120 and 180 - 76
      // - 24 = 80.
      const double dx = std::max(0.0, std::abs(x - 320.0) - 176),
                   dy = std::max(0.0, std::abs(y - 180.0) - 76);
      const double d = std::hypot(dx, dy);
      c.Set(x, y, d < 1 ? kBlack : Dithered(kBlue, 4, d / 24.0, x, y));
    }
  }
  return InterfacePicture(c);
}

// A dark screen with a gold-edged band through the middle for the scrolling picture.
PictureData ScrollFramePicture() {
  Canvas c(kScreenW, kScreenH, kBlue);
  // The black band is 2 rows shorter at both ends, leaving gold lines at rows 94..95 and 384..385.
  c.FillRect(0, 94, kScreenW, 292, kGold + 2);
  c.FillRect(0, 96, kScreenW, 288, kBlack);
  return InterfacePicture(c);
}

// Each background keeps to the dark end of its ramp: the panels' text is white, yellow and orange.
PictureData MenuPicture() {
  // Twelve bars of 35 rows in four groups of three, with 7 rows between groups. The last ends at
  // 411 + 35 = 446, the canvas height.
  constexpr int kRows[12] = {5, 40, 75, 117, 152, 187, 229, 264, 299, 341, 376, 411};
  constexpr int kRamps[4][2] = {{kBlue + 1, 6}, {kGrey + 1, 4}, {kGold, 2}, {56, 4}};
  Canvas c(236, 446, kBlue);
  for (int k = 0; k < 12; ++k) {
    const int first = kRamps[k / 3][0], count = kRamps[k / 3][1];
    for (int y = 0; y < 35; ++y) {
      for (int x = 0; x < 236; ++x) {
        // Brightest on the bar's middle row and dark at its top and bottom, with each further bar
        // of a group 0.15 dimmer. That goes below zero near the edges, which Dithered clamps.
        const double t = 1.0 - std::abs(y - 17) / 17.0 - (k % 3) * 0.15;
        c.Set(x, kRows[k] + y, Dithered(first, count, t, x, y));
      }
    }
    c.FrameRect(0, kRows[k], 236, 35, static_cast<uint8_t>(first + count - 1));
  }
  return InterfacePicture(c);
}

Bytes PointerSheet() {
  Bytes sheet(kMouseSheetBytes, kClear);
  for (int shape = 0; shape < kShapes; ++shape) {
    const Canvas c = PointerShape(shape);
    for (int phase = 0; phase < 4; ++phase) {
      // All shapes of one phase come before the next phase, so shape 1 at phase 1 is slot 41. A
      // phase is the same shape moved right by 0 to 3 pixels, which is why a slot is 36 wide for a
      // 32-pixel shape. The sheet must hold 160 slots of 1152 bytes.
      uint8_t* slot = sheet.data() + (shape + kShapes * phase) * kSlotW * kSlotH;
      for (int y = 0; y < kSlotH; ++y) {
        for (int x = 0; x < 32; ++x) slot[y * kSlotW + x + phase] = c.Get(x, y);
      }
    }
  }
  return sheet;
}

Bytes IconSheet() {
  Bytes sheet(kIconSheetBytes, kClear);
  const Canvas skins[4] = {Skin(kBlue + 13, kBlue + 6, kShade), Skin(kGold + 6, kGold + 2, kShade),
                           Skin(kBlue + 13, kBlue + 6, kBlue + 2),
                           Skin(kGold + 6, kGold + 2, kBlue + 2)};
  for (int k = 0; k < 4; ++k) {
    // A skin is cut into nine icons, left to right and then down, at the start of its row of 16.
    // The marks below use the last four places of the same rows.
    for (int j = 0; j < 9; ++j) PutIcon(sheet, 16 * k + j, skins[k], (j % 3) * 16, (j / 3) * 16);
  }
  // Page and scroll marks, four phases each: next page, previous page, down, up.
  const int kMarkFirst[4] = {12, 28, 44, 60};
  const int kMarkDirection[4] = {3, 2, 1, 0};
  const int kBob[4] = {0, 1, 2, 1};
  for (int m = 0; m < 4; ++m) {
    for (int phase = 0; phase < 4; ++phase) {
      PutIcon(sheet, kMarkFirst[m] + phase,
              Shrunk(Triangle(kMarkDirection[m], kBob[phase], kYellow, 5)));
    }
  }
  for (int n = 64; n < 256; ++n) {
    const uint8_t colours[8] = {kRed, 50, 51, kYellow, kOrange, kGold + 4, kBlue + 11, kGrey + 6};
    PutIcon(sheet, n, SmallShape(n % 4, colours[n / 4 % 8]));
  }
  // The wipes' dither masks: mask j lets 16 - j of every 16 pixels through.
  for (int j = 0; j < 16; ++j) {
    Canvas c(16, 16, kClear);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Each mask's pixels are a subset of the previous one's: mask 0 is full and mask 15 keeps
        // just threshold 0. Stepping through them therefore never brings back a pixel already
        // dropped.
        if (kBayer4[y & 3][x & 3] < 16 - j) c.Set(x, y, kWhite);
      }
    }
    PutIcon(sheet, 96 + j, c);
  }
  const int kWaitBob[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  for (int phase = 0; phase < 8; ++phase) {
    PutIcon(sheet, 112 + phase, Shrunk(Triangle(1, kWaitBob[phase], kWhite, 4)));
  }
  // The world map's party flag (eight frames) and blinking gem marks.
  for (int phase = 0; phase < 8; ++phase) {
    Canvas flag(16, 16, kClear);
    flag.FillRect(4, 2, 1, 12, kGrey + 8);
    for (int x = 0; x < 7; ++x) {
      // Shifts a column of cloth by -1, 0 or 1. Adding the phase to x moves the ripple one column
      // toward the pole with each frame.
      const int wave = static_cast<int>(std::lround(std::sin((x + phase) * 0.9)));
      flag.FillRect(5 + x, 3 + wave, 1, 4, kRed);
    }
    flag.Outline(kRed, kClear, kBlack);
    PutIcon(sheet, 128 + phase, flag);
    const int size[8] = {2, 3, 4, 5, 5, 4, 3, 0};
    Canvas gem(16, 16, kClear);
    // The eighth frame has size 0 and stays fully clear, which makes the gem blink.
    if (size[phase] > 0) {
      const double s = size[phase];
      gem.FillPolygon({{8, 8 - s}, {8 + s, 8}, {8, 8 + s}, {8 - s, 8}}, kOrange);
      gem.Outline(kOrange, kClear, kYellow);
    }
    PutIcon(sheet, 136 + phase, gem);
  }
  return sheet;
}

Bytes MiniFontSheet() {
  Bytes font(kMiniFontBytes, kClear);
  for (int g = 0; g < 64; ++g) {
    // Covers the 64 characters 0x20 to 0x5F, so there are no lower-case letters.
    const uint8_t* rows = LetterRows(static_cast<char>(0x20 + g));
    for (int r = 0; r < 7; ++r) {
      for (int col = 0; col < 5; ++col) {
        // Bit 0x10 is the leftmost of five columns. The letter sits one pixel in from the left of
        // its 8 x 8 cell, leaving column 0, columns 6 and 7 and row 7 clear.
        if (rows[r] & (0x10 >> col)) font[g * 64 + r * 8 + col + 1] = kWhite;
      }
    }
  }
  return font;
}

PictureData WorldMapPicture(const std::vector<TownMark>& towns) {
  Canvas c(kMapW, kMapH, kSea);
  for (int y = 0; y < kMapH; ++y) {
    for (int x = 0; x < kMapW; ++x) c.Set(x, y, Terrain(Height(x, y, towns), x, y));
  }
  for (const TownMark& t : towns) {
    // The same cell position as in Height, so the mark sits on the meadow made for it. Column 2,
    // row 3 gives (48, 56), with the red at x 52..59 and y 60..65 around the centre (56, 63).
    const int x = (t.column + 1) * 16, y = (t.row + 1) * 14;
    c.FillRect(x + 3, y + 3, 10, 8, kTownEdge);
    c.FillRect(x + 4, y + 4, 8, 6, kTownRed);
  }
  PictureData p = InterfacePicture(c);
  Ramp(p, kSea, 16, {10, 30, 90}, {70, 150, 205});
  Ramp(p, kSand, 4, {200, 180, 120}, {235, 215, 160});
  Ramp(p, kGrass, 12, {120, 180, 80}, {30, 90, 40});
  Ramp(p, kHills, 8, {130, 110, 70}, {150, 150, 150});
  Ramp(p, kSnow, 4, {210, 210, 220}, {250, 250, 255});
  SetRgb(p, kTownRed, {220, 40, 40});
  SetRgb(p, 173, {255, 255, 255});
  SetRgb(p, kTownEdge, {10, 10, 10});
  SetRgb(p, 175, {255, 220, 60});
  return p;
}

}  // namespace zr3::sample
