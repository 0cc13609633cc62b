/*
 * Builds the colour lookup tables by searching BasePalette for the entry nearest to each wanted
 * mix. Some builders also write mixed colours into the palette, and these must be in place before
 * the rows that should find them are built. ResetBlendTable overwrites all of BlendTable, so it
 * belongs before BuildColorTables or BuildLightTables, which replace only rows 0..15.
 * BuildTintTables fills remap rows 8..15, which those two leave alone.
 */
#include "engine/color_tables.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace zr3 {

std::array<uint8_t, 256 * 256> BlendTable{};
std::array<std::array<uint8_t, 256>, 32> RemapTables{};
std::array<uint32_t, 256> LumaTable{};

namespace {

constexpr int kTransparent = 16;
constexpr int kSearchFirst = 17;
constexpr int kSearchLast = 207;
constexpr int kReservedFirst = 96;
constexpr int kReservedLast = 111;
constexpr int kSourceLast = 95;
constexpr int kAppendBase = 128;
constexpr int kAppendEnd = 208;

constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kPaleGreen = Rgb(208, 255, 208);

// Rows 0..3 as text ("#" draws); rows 4..7 repeat them.
constexpr std::array<uint8_t, 64> Pattern(std::string_view r0, std::string_view r1,
                                          std::string_view r2, std::string_view r3) {
  const std::string_view rows[4] = {r0, r1, r2, r3};
  std::array<uint8_t, 64> p{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) p[y * 8 + x] = rows[y % 4][x] == '#' ? 1 : 0;
  }
  return p;
}

struct Rgb3 {
  int r, g, b;
};

// base + (colour - base) * level / 8 per component, dividing toward zero.
Rgb3 Toward(const platform::PaletteEntry& base, Colour colour, int level) {
  // Multiplying before dividing keeps precision: 100 toward 0 at level 6 is 100 - 600 / 8 = 25.
  // Levels 0..8 stay between the two colours, so the results fit a byte.
  return {base.red + (RedOf(colour) - base.red) * level / 8,
          base.green + (GreenOf(colour) - base.green) * level / 8,
          base.blue + (BlueOf(colour) - base.blue) * level / 8};
}

int Square(int v) {
  return v * v;
}

// Squared distance weighted down for every component that is already close.
int WeightedDistance(const Rgb3& t, const platform::PaletteEntry& c) {
  const int d[3] = {Square(t.r - c.red), Square(t.g - c.green), Square(t.b - c.blue)};
  // A component is close up to a difference of 6 (36 < 40), and each close one takes 20 percent
  // off the sum.
  const int close = (d[0] < 40) + (d[1] < 40) + (d[2] < 40);
  return (d[0] + d[1] + d[2]) * (100 - 20 * close) / 100;
}

// True when some candidate among 17..95 and the appended entries is close to t.
bool HasNearColour(const Rgb3& t, int count) {
  int best = std::numeric_limits<int>::max();
  auto check = [&](int i) {
    best = std::min(best, WeightedDistance(t, BasePalette[i]));
    return best == 0;
  };
  for (int i = kSearchFirst; i <= kSourceLast; ++i) {
    if (check(i)) return true;
  }
  // Clamped so that a negative or too large count reads nothing outside 128..207.
  const int appended_end = std::min(kAppendBase + std::max(count, 0), kAppendEnd);
  for (int i = kAppendBase; i < appended_end; ++i) {
    if (check(i)) return true;
  }
  // A difference of 12 in one component alone gives 144 * 60 / 100 = 86 and is near; 15 gives 135
  // and is not.
  return best < 120;
}

// The drawn pixel picks the row and the background the column, so an identity row leaves the
// background unchanged.
void SetIdentityRows(int first, int last) {
  for (int r = first; r <= last; ++r) {
    for (int c = 0; c < 256; ++c) BlendTable[r * 256 + c] = static_cast<uint8_t>(c);
  }
}

std::span<uint8_t, 256> BlendRow(int r) {
  return std::span<uint8_t, 256>(BlendTable.data() + r * 256, 256);
}

void BuildRemapRows(int first_row, Colour colour, bool include_reserved) {
  // Level 0 asks for the entry's own colour, yet may give another index: the lowest allowed one
  // with that colour.
  for (int level = 0; level < 8; ++level) {
    BuildBlendRemapRow(RemapTables[first_row + level], colour, level, include_reserved);
  }
}

// Fills background columns that BuildBlendRemapRow does not write. For r = 1 and c = 4, pixel 12
// over background 16 gives 12.
void SetFixedShadingEntries() {
  constexpr int kColumns[5] = {11, 12, 13, 14, 16};
  constexpr uint8_t kValues[4][5] = {
      {47, 47, 12, 14, 11},
      {47, 11, 16, 14, 12},
      {11, 16, 14, 17, 13},
      {11, 13, 17, 17, 14},
  };
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) BlendTable[(11 + r) * 256 + kColumns[c]] = kValues[r][c];
  }
}

}  // namespace

// Pattern n sets (n + 1) * 8 of its 64 positions, reaching all 64 at pattern 7; the last one
// repeats that.
const std::array<std::array<uint8_t, 64>, 9> DitherPatterns = {
    Pattern("#...#...", "........", "..#...#.", "........"),
    Pattern("#.#.#.#.", "........", "#.#.#.#.", "........"),
    Pattern("#.#.#.#.", ".#...#..", "#.#.#.#.", "...#...#"),
    Pattern("#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"),
    Pattern("#.#.#.#.", "##.###.#", "#.#.#.#.", ".###.###"),
    Pattern("#.#.#.#.", "########", "#.#.#.#.", "########"),
    Pattern("###.###.", "########", "#.###.##", "########"),
    Pattern("########", "########", "########", "########"),
    Pattern("########", "########", "########", "########"),
};

// A row filled with its own number makes that pixel replace any background; row 16 is then changed
// to let the background through.
void ResetBlendTable() {
  for (int r = 0; r < 256; ++r) {
    std::fill_n(BlendTable.begin() + r * 256, 256, static_cast<uint8_t>(r));
  }
  SetIdentityRows(kTransparent, kTransparent);
}

// count is the number of appended entries in use, and the result is handed to the next call to
// continue after them. A new entry is at once a candidate for the following sources, which keeps
// near-duplicates out.
int AddBlendColours(Colour colour, int count, int level) {
  for (int s = kSearchFirst; s <= kSourceLast; ++s) {
    const Rgb3 t = Toward(BasePalette[s], colour, level);
    if (HasNearColour(t, count)) continue;
    // Count 79 fills entry 207, the last one; after that further mixes are dropped.
    if (count < 0 || kAppendBase + count >= kAppendEnd) continue;
    platform::PaletteEntry& e = BasePalette[kAppendBase + count];
    e.red = static_cast<uint8_t>(t.r);
    e.green = static_cast<uint8_t>(t.g);
    e.blue = static_cast<uint8_t>(t.b);
    ++count;
  }
  return count;
}

// Writes only columns 17..207; the others keep what the row held. Ties go to the lower index,
// since a later candidate must be strictly nearer.
void BuildBlendRemapRow(std::span<uint8_t, 256> row, Colour colour, int level,
                        bool includeReserved) {
  for (int i = kSearchFirst; i <= kSearchLast; ++i) {
    const Rgb3 t = Toward(BasePalette[i], colour, level);
    int best = std::numeric_limits<int>::max();
    int chosen = kSearchFirst;
    for (int c = kSearchFirst; c <= kSearchLast; ++c) {
      if (!includeReserved && c >= kReservedFirst && c <= kReservedLast) continue;
      const platform::PaletteEntry& e = BasePalette[c];
      const int d = Square(t.r - e.red) + Square(t.g - e.green) + Square(t.b - e.blue);
      if (d < best) {
        best = d;
        chosen = c;
        if (d == 0) break;
      }
    }
    row[i] = static_cast<uint8_t>(chosen);
  }
}

void AddShadeColours() {
  for (int i = 112; i <= kSearchLast; ++i) {
    BasePalette[i].red = BasePalette[i].green = BasePalette[i].blue = 0;
  }
  // The order sets the priority: if the 80 entries run out, the later mixes are the ones lost.
  int count = AddBlendColours(kBlack, 0, 4);
  count = AddBlendColours(kWhite, count, 4);
  AddBlendColours(kBlack, count, 6);
  SetPaletteGradient(112, 8, Rgb(128, 255, 128), kPaleGreen);
  SetPaletteGradient(120, 8, Rgb(176, 176, 176), kWhite);
}

void BuildColorTables() {
  // Must come first: rows 11..14 are then rewritten only in part, and most of their columns
  // outside 17..207 rely on this identity.
  SetIdentityRows(0, 15);
  BuildBlendRemapRow(BlendRow(11), kBlack, 6, false);
  BuildBlendRemapRow(BlendRow(12), kBlack, 5, false);
  BuildBlendRemapRow(BlendRow(13), kWhite, 4, false);
  BuildBlendRemapRow(BlendRow(14), kWhite, 6, false);
  BuildRemapRows(0, kBlack, false);
  BuildRemapRows(16, kPaleGreen, false);
  BuildRemapRows(24, kWhite, false);
  SetFixedShadingEntries();
  BuildLumaTable();
}

void BuildLightTables() {
  SetIdentityRows(0, 15);
  // Appended before the remap rows are built, so that their search can choose these entries.
  const int count = AddBlendColours(kBlack, 0, 4);
  AddBlendColours(kWhite, count, 4);
  BuildRemapRows(0, kBlack, true);
  BuildRemapRows(24, kWhite, true);
  BuildLumaTable();
}

void BuildTintTables(Colour colour) {
  constexpr int kSources[16] = {17, 19, 21, 23, 26, 29, 32, 34, 36, 37, 40, 42, 44, 45, 46, 47};
  for (int k = 0; k < 16; ++k) {
    const Rgb3 half = Toward(BasePalette[kSources[k]], colour, 4);
    platform::PaletteEntry& e = BasePalette[kReservedFirst + k];
    e.red = static_cast<uint8_t>(half.r);
    e.green = static_cast<uint8_t>(half.g);
    e.blue = static_cast<uint8_t>(half.b);
  }
  // Reserved entries are included so that the search can pick the 16 half-tinted colours just
  // written to 96..111.
  BuildRemapRows(8, colour, true);
  ResetWorkPalette();
}

void BuildLumaTable() {
  for (int i = 0; i < 256; ++i) {
    const platform::PaletteEntry& e = BasePalette[i];
    LumaTable[i] = (59u * e.red + 11u * e.green + 30u * e.blue) / 100u;
  }
}

// Renumbers in place and must run once per buffer: 17 becomes 209, and a second pass would turn
// that into 97. Values 0..15 and 64..127 stay as they are, while 128..255 move down to 16..143.
void RemapPixelIndices(uint8_t* buffer, int n, bool opaque16) {
  static constexpr uint8_t kShadeCodes[4] = {14, 13, 11, 12};  // for 60..63
  for (int i = 0; i < n; ++i) {
    const uint8_t v = buffer[i];
    if (v == kTransparent) {
      buffer[i] = opaque16 ? 208 : 16;
    } else if (v >= 17 && v <= 59) {
      buffer[i] = static_cast<uint8_t>(v + 192);
    } else if (v >= 60 && v <= 63) {
      // The codes select the BlendTable rows that BuildColorTables shades: 14 and 13 lighten, 11
      // and 12 darken, with 14 and 11 the stronger of each pair.
      buffer[i] = kShadeCodes[v - 60];
    } else if (v >= 128) {
      buffer[i] = static_cast<uint8_t>(v - 112);
    }
  }
}

}  // namespace zr3
