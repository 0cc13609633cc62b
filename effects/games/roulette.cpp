/*
 * Runs a casino roulette table as a state machine: each script call does one step chosen by effect
 * byte 30, and the step usually writes the next state. One RouletteGame object holds spots, chip
 * stacks and timers; helpers reach it through Game(), so state 10 must have created it first. Bets
 * are taken in 17, a confirmed spin goes through 25 to the wheel states, 20 works out the
 * winnings, 45 lists them, 50 pays them and 120 hides the chips. States 120 and 250 do not move on
 * by themselves: the byte has to be changed from elsewhere.
 */
#include "effects/games/roulette.h"

#include <algorithm>
#include <cstdio>

#include "effects/effect_state.h"
#include "effects/games/card_table.h"
#include "effects/games/roulette_wheel.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/ui/pointer.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "field/view/overlay.h"
#include "platform/clock.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

// Owns the running game and is null when there is none; StartRoulette fills it and EndRoulette
// empties it.
std::unique_ptr<RouletteGame> Roulette;

namespace {

using GS = GameState;

constexpr size_t kState = 30;
// A copy of the state byte that can lag behind, because SetState skips it when shown is false.
// After state 59 has run, byte 30 holds 55 while this one still holds 59.
constexpr size_t kShownState = 31;
constexpr size_t kWonAnything = 28;
constexpr size_t kScriptedBet = 29;

constexpr int kTableX = 144, kTableY = 48;
constexpr uint32_t kMarker = 6;
constexpr uint32_t kFirstChipActor = 8;
constexpr int kSoundWheel = 76;
constexpr int kSoundCoin = 77;
constexpr uint16_t kNumberCells = 2144;
// The winnings still to pay count down in the wins list's total line, in the three cells after
// its label.
constexpr int kPayCountX = 19, kPayCountY = 13;
constexpr int kTotalCells = 3;

// Grid rows y = 0 to 120: their first spots.
constexpr int kGridBases[6] = {2, 25, 49, 72, 96, 119};
// Twelve number columns and the eleven lines between them: an even index lies on a number, an odd
// one between two. Rows 1, 3 and 5 are each followed by a column bet (25 + 23 = 48), hence the
// uneven steps between the bases.
constexpr int kGridColumns = 23;

void SetState(uint8_t s, bool shown = true) {
  SetEffectByte(kState, s);
  if (shown) SetEffectByte(kShownState, s);
}

// Does not test for null, so it may only be called while a game runs; RunScriptFxRoulette checks
// HaveGame before the steps that need one.
RouletteGame& Game() {
  return *Roulette;
}

// ---- the table

void Cover(RouletteSpot& spot, std::initializer_list<int> numbers) {
  // Appends to the list, so count must start at 0; BuildRouletteTable clears every spot first for
  // that reason.
  for (int n : numbers) spot.numbers[spot.count++] = static_cast<uint8_t>(n);
}

// The point (x, y) is where marker and chips are drawn, the box is what the pointer hits, both
// relative to the table's corner. The payout class indexes the multipliers and also the 15 labels
// in ListLine, so it must stay within 0 to 14.
void Place(RouletteSpot& spot, int x, int y, int x1, int y1, int x2, int y2, uint8_t payout) {
  spot.x = x;
  spot.y = y;
  spot.x1 = x1;
  spot.y1 = y1;
  spot.x2 = x2;
  spot.y2 = y2;
  spot.payout_class = payout;
}

// Works out the numbers from the position: c is the number column, counted from 0, on or just left
// of the spot. Row 0 is the table's top edge, rows 1, 3 and 5 lie on the numbers, rows 2 and 4 on
// the lines between them. Row 2 with j = 3 gives c = 1 and low = 2, so it covers 5, 6, 8 and 9
// with class 3.
void BuildGridSpot(RouletteSpot& spot, int row, int j) {
  const int x = 48 + 16 * j, y = 24 * row;
  const bool even = j % 2 == 0;
  const int c = even ? j / 2 : (j - 1) / 2;
  int y1 = y - 12, y2 = y + 12;
  // In the first column the box of the middle number is taller (56 to 88 instead of 60 to 84) and
  // the line spots above and below it shrink to match, so the boxes still meet without
  // overlapping.
  if (j == 0 && row >= 1 && row <= 4) {
    static constexpr int kFirstColumnRows[5][2] = {{0, 0}, {12, 36}, {36, 56}, {56, 88}, {88, 108}};
    y1 = kFirstColumnRows[row][0];
    y2 = kFirstColumnRows[row][1];
  }
  // The outer boxes stretch to meet their neighbours: the dozens start at y = 144, the column bets
  // at x = 416, and the two zeros end at x = 32.
  if (row == 5) y2 = 144;
  const int x1 = j == 0 ? 32 : x - 8;
  const int x2 = j == kGridColumns - 1 ? 416 : x + 8;
  uint8_t payout = 0;
  switch (row) {
    case 0:
      if (even) {
        Cover(spot, {3 * c + 1, 3 * c + 2, 3 * c + 3});
        payout = 2;
      } else {
        Cover(spot, {3 * c + 1, 3 * c + 2, 3 * c + 3, 3 * c + 4, 3 * c + 5, 3 * c + 6});
        payout = 4;
      }
      break;
    case 2:
    case 4: {
      const int low = row == 2 ? 2 : 1;  // the lower of the two rows the spot lies between
      // On a number column the spot covers two numbers one above the other; between columns it
      // covers four.
      if (even) {
        Cover(spot, {3 * c + low, 3 * c + low + 1});
        payout = 1;
      } else {
        Cover(spot, {3 * c + low, 3 * c + low + 1, 3 * c + low + 3, 3 * c + low + 4});
        payout = 3;
      }
      break;
    }
    default: {
      const int n = row == 1 ? 3 : row == 3 ? 2 : 1;  // the number row: 3, 2 or 1 in each column
      if (even) {
        Cover(spot, {3 * c + n});
      } else {
        Cover(spot, {3 * c + n, 3 * c + n + 3});
        payout = 1;
      }
      break;
    }
  }
  Place(spot, x, y, x1, y1, x2, y2, payout);
}

// k counts the boxes from the top and first is the lowest number in that row: first = 3 with k = 0
// covers 3, 6, 9 and so on to 36.
void BuildColumnSpot(RouletteSpot& spot, int first, int k) {
  for (int n = first; n <= 36; n += 3) spot.numbers[spot.count++] = static_cast<uint8_t>(n);
  Place(spot, 432, 24 + 48 * k, 416, 48 * k, 448, 48 * (k + 1), 5);
}

bool IsRed(int n) {
  static constexpr int kRed[] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  return std::find(std::begin(kRed), std::end(kRed), n) != std::end(kRed);
}

void BuildOutsideSpots(RouletteGame& g) {
  for (int k = 0; k < 3; ++k) {
    RouletteSpot& dozen = g.spots[143 + k];
    for (int n = 12 * k + 1; n <= 12 * k + 12; ++n)
      dozen.numbers[dozen.count++] = static_cast<uint8_t>(n);
    Place(dozen, 96 + 128 * k, 156, 32 + 128 * k, 144, 160 + 128 * k, 176,
          static_cast<uint8_t>(6 + k));
  }
  // 1-18, even, red, black, odd, 19-36.
  using Test = bool (*)(int);
  const Test tests[6] = {[](int n) { return n <= 18; },    [](int n) { return n % 2 == 0; },
                         [](int n) { return IsRed(n); },   [](int n) { return !IsRed(n); },
                         [](int n) { return n % 2 == 1; }, [](int n) { return n >= 19; }};
  // The classes follow the label order used by ListLine, not the order on the table, so this array
  // must stay in step with tests.
  constexpr uint8_t kClasses[6] = {9, 14, 11, 12, 13, 10};
  for (int k = 0; k < 6; ++k) {
    RouletteSpot& spot = g.spots[146 + k];
    // Starting at 1 keeps 0 and the double zero out of these bets; 0 would otherwise pass as even
    // and as 1-18. Each test accepts 18 numbers, the longest lists on the table, and the numbers
    // array must have room for them.
    for (int n = 1; n <= 36; ++n) {
      if (tests[k](n)) spot.numbers[spot.count++] = static_cast<uint8_t>(n);
    }
    Place(spot, 64 + 64 * k, 188, 32 + 64 * k, 176, 96 + 64 * k, 208, kClasses[k]);
  }
  // The spin button is a spot without numbers, so the pointer and the direction keys reach it like
  // a bet. Its class is never shown, because ShowCurrentMultiplier leaves this spot out.
  Place(g.spots[kSpinSpot], -16, 188, -48, 176, 16, 208, 13);
}

// Links every spot to the one each direction key leads to, wrapping round at the edges. The links
// need not be symmetrical: several grid spots share one target outside the grid.
void BuildNeighbours(RouletteGame& g) {
  auto& nb = g.neighbours;
  constexpr int kRowEnds[6] = {48, 48, 95, 95, 142, 142};
  for (int r = 0; r < 6; ++r) {
    for (int j = 0; j < kGridColumns; ++j) {
      const int s = kGridBases[r] + j;
      nb[s][kSpotRight] = j < kGridColumns - 1 ? s + 1 : kRowEnds[r];
      nb[s][kSpotLeft] = j > 0 ? s - 1 : (r < 3 ? 1 : 0);
      // Going up from the top row wraps to the six outside bets. The division undoes the 3 + 4 * k
      // used for their way down: from 147 down is spot 7, which is j = 5, and (5 + 1) / 4 = 1
      // leads back to 147.
      nb[s][kSpotUp] = r > 0 ? kGridBases[r - 1] + j : 146 + (j + 1) / 4;
      nb[s][kSpotDown] = r < 5 ? kGridBases[r + 1] + j : (j <= 6 ? 143 : j <= 14 ? 144 : 145);
    }
  }
  nb[48] = {1, 47, 142, 95};
  nb[95] = {0, 94, 48, 142};
  nb[142] = {0, 141, 95, 48};
  nb[143] = {144, 145, 122, 146};
  nb[144] = {145, 143, 130, 148};
  nb[145] = {143, 144, 138, 150};
  constexpr int kUps[6] = {143, 143, 144, 144, 145, 145};
  for (int k = 0; k < 6; ++k) {
    const int s = 146 + k;
    nb[s] = {s == 151 ? kSpinSpot : s + 1, s == 146 ? kSpinSpot : s - 1, kUps[k], 3 + 4 * k};
  }
  nb[0] = {96, 142, 1, kSpinSpot};
  nb[1] = {49, 48, kSpinSpot, 0};
  nb[kSpinSpot] = {146, 151, 0, 1};
}

// ---- the screen

int32_t CameraFine(size_t field) {
  return CurrentState.I32(field);
}

// A view cell: x columns and y rows from the view's top left.
void SetViewCell(int x, int y, uint16_t cell) {
  const int fx = CurrentState.I32(GS::kCameraX) - CurrentState.I32(GS::kOriginX) + x;
  const int fy = CurrentState.I32(GS::kCameraY) - CurrentState.I32(GS::kOriginY) + y;
  SetMapCell(0, fx, fy, cell);
}

uint16_t ViewCell(int x, int y) {
  const int fx = CurrentState.I32(GS::kCameraX) - CurrentState.I32(GS::kOriginX) + x;
  const int fy = CurrentState.I32(GS::kCameraY) - CurrentState.I32(GS::kOriginY) + y;
  return MapCell(0, fx, fy);
}

// Right-aligned, with x as the column of the last digit. The field is blanked first so that a
// shorter number leaves no old digits: -25 at x = 28 puts 5 in column 28, 2 in 27 and the minus
// sign in 26. The clamp limits the output to four digits and a sign, which fits the fields of
// width 5.
void DrawRouletteNumber(int value, int x, int y, int width, uint16_t base) {
  for (int i = 0; i < width; ++i) SetViewCell(x - i, y, static_cast<uint16_t>(base + 11));
  int v = std::clamp(value, -9999, 9999);
  const bool negative = v < 0;
  v = negative ? -v : v;
  int column = x;
  do {
    SetViewCell(column--, y, static_cast<uint16_t>(base + v % 10));
    v /= 10;
  } while (v > 0);
  if (negative) SetViewCell(column, y, static_cast<uint16_t>(base + 10));
}

// Digits are two cells high and sit at fixed map positions, not relative to the view. Both places
// are cleared first, so passing false simply erases the number.
void DrawMultiplierNumber(bool shown) {
  constexpr int kEnd = 42, kRow = 20;
  for (int i = 0; i < 2; ++i) {
    SetMapCell(0, kEnd - i, kRow, 1547);
    SetMapCell(0, kEnd - i, kRow + 1, 1547);
  }
  if (!shown) return;
  const RouletteSpot& spot = Game().spots[Game().current_spot];
  int v = Game().multipliers[spot.payout_class];
  for (int column = kEnd; v > 0; --column, v /= 10) {
    SetMapCell(0, column, kRow, static_cast<uint16_t>(1536 + v % 10));
    SetMapCell(0, column, kRow + 1, static_cast<uint16_t>(1552 + v % 10));
  }
}

void ShowCurrentMultiplier() {
  DrawMultiplierNumber(Game().current_spot != kSpinSpot);
}

void DrawCoins() {
  DrawRouletteNumber(CasinoCoins(), 17, 21, 5, kNumberCells);
}

void DrawRouletteNumbers() {
  RouletteGame& g = Game();
  // The stake left the player's coins when the chips were laid, so this is the net result: 5
  // staked and nothing won shows -5.
  g.difference = g.won - g.staked;
  DrawCoins();
  DrawRouletteNumber(g.staked, 28, 18, 5, kNumberCells);
  DrawRouletteNumber(g.won, 28, 19, 5, kNumberCells);
  DrawRouletteNumber(g.difference, 28, 21, 5, kNumberCells);
}

void SpinSpotCells(uint16_t top, uint16_t bottom) {
  for (int i = 0; i < 4; ++i) {
    SetMapCell(0, 38 + i, 13, static_cast<uint16_t>(top + i));
    SetMapCell(0, 38 + i, 14, static_cast<uint16_t>(bottom + i));
  }
}

// ---- the actors

void SetActorHidden(uint32_t actor, bool hidden) {
  const int32_t flags = ActorField(actor, GS::kActorFlags);
  SetActorField(actor, GS::kActorFlags,
                hidden ? flags | ActorFlag::kHidden : flags & ~int32_t{ActorFlag::kHidden});
}

bool MarkerShown() {
  return (ActorField(kMarker, GS::kActorFlags) & ActorFlag::kHidden) == 0;
}

// An actor over a point of the table picture.
void PlaceOnTable(uint32_t actor, int x, int y) {
  // The fine position is in sixteenths of a map cell; both forms are written so that they agree.
  const int32_t fx = CameraFine(GS::kCameraFineX) + kTableX + x;
  const int32_t fy = CameraFine(GS::kCameraFineY) + kTableY + y;
  SetActorField(actor, GS::kActorFineX, fx);
  SetActorField(actor, GS::kActorFineY, fy);
  SetActorField(actor, GS::kActorX, fx / 16);
  SetActorField(actor, GS::kActorY, fy / 16);
}

void UpdateChipActor(int k) {
  const RouletteGame& g = Game();
  const uint32_t actor = kFirstChipActor + static_cast<uint32_t>(k);
  if (g.stack_spot[k] < 0 || g.stack_chips[k] == 0) {
    PlaceOnTable(actor, 0, 0);
    SetActorHidden(actor, true);
    return;
  }
  const RouletteSpot& spot = g.spots[g.stack_spot[k]];
  // The pictures are 4 sprites apart and one chip uses the base itself: three chips give base - 4
  // + 12 = base + 8.
  SetActorField(actor, GS::kActorSpriteBase, g.chip_sprite_base - 4 + 4 * g.stack_chips[k]);
  PlaceOnTable(actor, spot.x, spot.y);
  SetActorHidden(actor, false);
}

void PlaceMarker() {
  const RouletteSpot& spot = Game().spots[Game().current_spot];
  PlaceOnTable(kMarker, spot.x, spot.y);
}

// ---- betting

int FirstSpotAt(platform::Point p) {
  const int x = p.x - kTableX, y = p.y - kTableY;
  for (int s = 0; s < kRouletteSpots; ++s) {
    const RouletteSpot& spot = Game().spots[s];
    // The right and bottom edges are excluded, so a point on a shared edge belongs to one spot
    // only.
    if (x >= spot.x1 && x < spot.x2 && y >= spot.y1 && y < spot.y2) return s;
  }
  return -1;
}

void PointerMoved(platform::Point p) {
  RouletteGame& g = Game();
  // After a reset or a key move the marker may be far from the pointer. The first pointer move
  // then only brings the pointer to the marker, and the position is read back so that this jump
  // does not count as another move. The next real move selects a spot.
  if (g.started) {
    g.started = 0;
    const int x = ActorField(kMarker, GS::kActorFineX) - CameraFine(GS::kCameraFineX);
    const int y = ActorField(kMarker, GS::kActorFineY) - CameraFine(GS::kCameraFineY);
    SetMousePos(x, y);
    g.last_pointer = GetMousePos();
    return;
  }
  // Off the table the marker stays hidden and current_spot keeps its value. RouletteBetInput
  // accepts confirm and cancel only with the marker shown, so a click beside the table cannot
  // change a bet, while a direction key carries on from the old spot.
  SetActorHidden(kMarker, true);
  const int spot = FirstSpotAt(p);
  if (spot < 0) {
    DrawMultiplierNumber(false);
    return;
  }
  g.current_spot = spot;
  SetActorHidden(kMarker, false);
  ShowCurrentMultiplier();
}

uint8_t RouletteBetInput() {
  RouletteGame& g = Game();
  const platform::Point p = GetMousePos();
  const uint16_t edge = ReadCasinoInput();
  uint8_t next = 17;
  // A pointer move takes precedence; keys are looked at only when the pointer has stayed where it
  // was.
  if (p.x != g.last_pointer.x || p.y != g.last_pointer.y) {
    g.last_pointer = p;
    PointerMoved(p);
  } else {
    // Only the even direction indices move the marker; odd ones, and any index from 8 up, give no
    // move.
    static constexpr int kByIndex[8] = {kSpotLeft, -1, kSpotUp, -1, kSpotRight, -1, kSpotDown, -1};
    const uint8_t index = DirMaskToIndex(edge);
    const int direction = index < 8 ? kByIndex[index] : -1;
    if (direction >= 0) {
      SetActorHidden(kMarker, false);
      g.current_spot = g.neighbours[g.current_spot][direction];
      g.started = 1;
      ShowCurrentMultiplier();
    } else if ((edge & kInputConfirm) && MarkerShown()) {
      if (g.current_spot == kSpinSpot) {
        SetActorHidden(kMarker, true);
        SpinSpotCells(296, 312);
        next = 25;
      } else {
        PlaceRouletteChip();
      }
    } else if ((edge & kInputCancel) && MarkerShown()) {
      RemoveRouletteChip();
    }
    DrawCoins();
  }
  PlaceMarker();
  return next;
}

void ScriptedRouletteBet() {
  struct Move {
    uint8_t selector;
    int32_t spot;
  };
  static constexpr Move kMoves[] = {{12, 1},   {20, 85},  {22, 61}, {30, 10},  {35, 11},
                                    {40, 60},  {45, 95},  {50, 95}, {55, 144}, {60, 146},
                                    {65, 147}, {70, 150}, {75, 148}};
  // The listed moves take one chip back from the current spot and lay it on the new one. Running
  // the same move again lifts and replaces that chip, so the stake does not grow. Selector 10 lays
  // a chip without taking one back, and an unknown selector does nothing.
  const uint8_t selector = EffectByte(kScriptedBet);
  if (selector == 10) {
    Game().current_spot = 80;
    PlaceRouletteChip();
    return;
  }
  if (selector == 255) {
    // Must come before the reset, which clears the stakes without returning any coins.
    RemoveRouletteChip();
    ResetRoulette();
    return;
  }
  for (const Move& m : kMoves) {
    if (m.selector != selector) continue;
    RemoveRouletteChip();
    Game().current_spot = m.spot;
    PlaceRouletteChip();
    return;
  }
}

// ---- results

void SaveListArea() {
  RouletteGame& g = Game();
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 17; ++x) g.saved_list[size_t(y) * 17 + x] = ViewCell(10 + x, 1 + y);
  }
}

void RestoreListArea() {
  const RouletteGame& g = Game();
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 17; ++x) SetViewCell(10 + x, 1 + y, g.saved_list[size_t(y) * 17 + x]);
  }
}

void ListLine(int x, int y, int k) {
  RouletteGame& g = Game();
  static constexpr int kLengths[15] = {5, 4, 5, 6, 3, 6, 4, 4, 4, 3, 4, 3, 5, 3, 4};
  static constexpr int kStarts[15] = {0, 5, 9, 16, 22, 25, 32, 36, 40, 44, 48, 52, 55, 60, 64};
  const int stack = g.winning[k];
  const RouletteSpot& spot = g.spots[g.stack_spot[stack]];
  const int c = spot.payout_class;
  const int row = y + 1 + k;
  // Writes the label over seven cells and pads the rest with cell 2130, so labels of different
  // length line up: class 4 has 3 label cells and 4 of padding.
  for (int i = 0; i < 7; ++i) {
    const int cell = i < kLengths[c] ? 2048 + kStarts[c] + i : 2130;
    SetViewCell(x + 1 + i, row, static_cast<uint16_t>(cell));
  }
  DrawRouletteNumber(g.multipliers[c], x + 9, row, 2, kNumberCells);
  SetViewCell(x + 10, row, 2129);
  DrawRouletteNumber(g.stack_chips[stack], x + 11, row, 1, kNumberCells);
}

// Returns 45 to be called again and 40 when the list is complete. The first call draws the frame,
// then one line follows every 500 ms and the total last: with three winning stacks the total
// appears after about 2 seconds.
uint8_t ShowRouletteWins(int x, int y) {
  RouletteGame& g = Game();
  const uint32_t now = platform::NowMs();
  if (g.list_first_time) {
    g.list_first_time = 0;
    g.list_counter = 0;
    g.step_timer = now;
    for (int i = 0; i < 14; ++i) {
      SetViewCell(x + i, y, static_cast<uint16_t>(2160 + i));
      for (int r = 1; r <= 12; ++r) SetViewCell(x + i, y + r, static_cast<uint16_t>(2176 + i));
      SetViewCell(x + i, y + 13, static_cast<uint16_t>(2192 + i));
    }
    return 45;
  }
  if (now - g.step_timer < 500) return 45;
  g.step_timer = now;
  if (g.list_counter < g.winning_count) {
    ListLine(x, y, g.list_counter++);
    return 45;
  }
  for (int i = 0; i < 5; ++i) SetViewCell(x + 1 + i, y + 12, static_cast<uint16_t>(2116 + i));
  // Right after the label: for the list the game shows at (11, 1) that is where the payout then
  // counts the same number down, so the line holds one number.
  DrawRouletteNumber(g.won, x + 8, y + 12, kTotalCells, kNumberCells);
  // Sets the flag again so that the list of the next spin starts with its frame.
  g.list_first_time = 1;
  DrawRouletteNumbers();
  return 40;
}

// Pays at most one coin per call, with more than 50 ms between coins, and returns 50 until nothing
// is left.
uint8_t PayRouletteStep() {
  RouletteGame& g = Game();
  const uint32_t now = platform::NowMs();
  if (g.still_to_pay > 0 && now - g.last_coin_ms > 50) {
    g.last_coin_ms = now;
    SetCasinoCoins(int64_t{CasinoCoins()} + 1);
    PlaySE(kSoundCoin, 1, 0, 0);
    DrawCoins();
    --g.still_to_pay;
    DrawRouletteNumber(g.still_to_pay, kPayCountX, kPayCountY, kTotalCells, kNumberCells);
  }
  if (g.still_to_pay > 0) return 50;
  // Starts the one-second pause that state 90 measures before the list is removed.
  g.step_timer = now;
  return 90;
}

// ---- the steps

void StartRoulette() {
  // A second start replaces the game that runs.
  Roulette = std::make_unique<RouletteGame>();
  RouletteGame& g = Game();
  // Read before any chip is laid, because UpdateChipActor writes to this same field when the
  // actor's stack is in use.
  g.chip_sprite_base = ActorField(kFirstChipActor, GS::kActorSpriteBase);
  g.current_spot = 0;
  BuildRouletteTable(g);
  g.staked = g.won = g.difference = 0;
  g.started = 1;
  ResetRoulette();
  PlaySE(kSoundWheel, 0, 1, 0);
  PlaySE(kSoundCoin, 0, 1, 0);
  // The state byte is still 10 here, so it has to be changed from elsewhere; another step at 10
  // would start a new game.
  SetGameMode(6);
}

void NewSpin() {
  SpinSpotCells(264, 280);
  ResetRoulette();
  DrawRouletteNumbers();
  OverlayCallback = nullptr;
  SetState(17);
}

void StartSpin() {
  // Without a bet there is nothing to spin for: the game goes to 250, where RunScriptFxRoulette
  // returns at once.
  SetState(Game().stacks_in_use == 0 ? 250 : 59);
  DrawRouletteNumbers();
}

void HideChips() {
  for (uint32_t k = 0; k < kRouletteStacks; ++k) SetActorHidden(kFirstChipActor + k, true);
}

void EndRoulette() {
  Roulette.reset();
  SetGameMode(1);
  SetEffectByte(kShownState, 0);
}

bool NoGameReported = false;

// A state that needs the game when none runs (a save loaded in the middle of one) does nothing.
bool HaveGame(uint8_t state) {
  if (Roulette) return true;
  if (!NoGameReported) {
    NoGameReported = true;
    std::fprintf(stderr, "zr3: roulette step %u without a game running (ignored)\n", state);
  }
  return false;
}

// The wheel states only step and draw here. This function does not leave 55, 70 or 80, so the
// change to what follows has to come from elsewhere.
void RunWheelState(uint8_t state) {
  switch (state) {
    case 59:
      BuildRoulettePictures();
      return SetState(55, false);
    case 55:
      OverlayCallback = DrawRouletteSlide;
      return;
    case 60:
      StepRouletteWheel();
      StepRouletteBall();
      OverlayCallback = DrawRouletteWheel;
      SetState(70, false);
      PlaySE(kSoundWheel, 1, 0, 0);
      return;
    case 70:
      // Limits the animation to one step in more than 30 ms, however often the script calls.
      if (platform::NowMs() - Game().step_timer > 30) {
        StepRouletteWheel();
        StepRouletteBall();
        Game().step_timer = platform::NowMs();
      }
      return;
    case 54:
      ComposeTurnedWheel();
      return SetState(75);
    case 75:
      return SetState(80);
    case 80:
      OverlayCallback = DrawRouletteSlide;
      return;
    default:
      return;
  }
}

}  // namespace

void BuildRouletteTable(RouletteGame& g) {
  for (RouletteSpot& spot : g.spots) spot = RouletteSpot{};
  g.spots[0].numbers[g.spots[0].count++] = 0;
  Place(g.spots[0], 16, 108, 0, 72, 32, 144, 0);
  g.spots[1].numbers[g.spots[1].count++] = kDoubleZero;
  Place(g.spots[1], 16, 36, 0, 0, 32, 72, 0);
  for (int r = 0; r < 6; ++r) {
    for (int j = 0; j < kGridColumns; ++j) BuildGridSpot(g.spots[kGridBases[r] + j], r, j);
  }
  BuildColumnSpot(g.spots[48], 3, 0);
  BuildColumnSpot(g.spots[95], 2, 1);
  BuildColumnSpot(g.spots[142], 1, 2);
  BuildOutsideSpots(g);
  BuildNeighbours(g);
}

// Clears stacks, stakes and winnings but returns no coins and leaves the chip actors as they are;
// HideChips hides those.
void ResetRoulette() {
  RouletteGame& g = Game();
  g.step_timer = platform::NowMs();
  g.stacks_in_use = 0;
  g.started = 1;
  for (RouletteSpot& spot : g.spots) spot.stack = -1;
  g.stack_spot.fill(-1);
  g.stack_chips.fill(0);
  g.staked = 0;
  g.won = 0;
  ResetRouletteWheel();
}

void PlaceRouletteChip() {
  RouletteGame& g = Game();
  if (CasinoCoins() < 1) return;
  RouletteSpot& spot = g.spots[g.current_spot];
  int k = spot.stack;
  if (k < 0) {
    if (g.stacks_in_use >= kRouletteStacks) return;
    ++g.stacks_in_use;
    // Slots fill from the highest down, so the stacks in use are always the last stacks_in_use
    // slots. Removing and evaluating rely on this.
    k = kRouletteStacks - g.stacks_in_use;
    spot.stack = k;
    g.stack_spot[k] = g.current_spot;
    g.stack_chips[k] = 1;
  } else if (g.stack_chips[k] < kMaxStackChips) {
    ++g.stack_chips[k];
  } else {
    return;
  }
  SetCasinoCoins(CasinoCoins() - 1);
  ++g.staked;
  UpdateChipActor(k);
}

void RemoveRouletteChip() {
  RouletteGame& g = Game();
  RouletteSpot& spot = g.spots[g.current_spot];
  const int k = spot.stack;
  if (k < 0) return;
  --g.stack_chips[k];
  SetCasinoCoins(int64_t{CasinoCoins()} + 1);
  --g.staked;
  if (g.stack_chips[k] == 0) {
    spot.stack = -1;
    const int lowest = kRouletteStacks - g.stacks_in_use;
    // Closes the gap by moving the later stacks up one slot and correcting the link from their
    // spots. With the last three slots in use, emptying the middle one moves the lowest into it
    // and frees the lowest. A gap left here would make PlaceRouletteChip overwrite a stack still
    // in use.
    for (int i = k; i > lowest; --i) {
      g.stack_spot[i] = g.stack_spot[i - 1];
      g.stack_chips[i] = g.stack_chips[i - 1];
      g.spots[g.stack_spot[i]].stack = i;
    }
    g.stack_spot[lowest] = -1;
    g.stack_chips[lowest] = 0;
    --g.stacks_in_use;
  }
  // The shift may have moved several stacks to other actors, so all are redrawn.
  for (int i = 0; i < kRouletteStacks; ++i) UpdateChipActor(i);
}

uint8_t EvaluateRouletteSpin() {
  RouletteGame& g = Game();
  g.won = 0;
  g.winning_count = 0;
  // Goes from the highest slot down, which is the order the stacks were first laid in, so the list
  // shows older bets first. No spot holds a number twice, so a stack wins at most once.
  for (int k = kRouletteStacks - 1; k >= kRouletteStacks - g.stacks_in_use; --k) {
    const RouletteSpot& spot = g.spots[g.stack_spot[k]];
    for (int i = 0; i < spot.count; ++i) {
      if (spot.numbers[i] != g.winning_number) continue;
      g.won += g.multipliers[spot.payout_class] * g.stack_chips[k];
      SetActorField(kFirstChipActor + static_cast<uint32_t>(k), GS::kActorPattern, 1);
      if (g.winning_count < kRouletteStacks) g.winning[g.winning_count++] = static_cast<uint8_t>(k);
    }
  }
  // The payout counts down from what was won.
  g.still_to_pay = g.won;
  if (g.won == 0) return 40;
  SaveListArea();
  return 45;
}

void RunScriptFxRoulette(ScriptContext& /*ctx*/) {
  // The states handled before HaveGame are the ones that work without a game: starting, ending and
  // the idle 250.
  if (PointerInUse) ShowMouseCursor();
  const uint8_t state = EffectByte(kState);
  if (state == 10) return StartRoulette();
  if (state == 255) return EndRoulette();
  if (state == 250 || !HaveGame(state)) return;
  RouletteGame& g = Game();
  switch (state) {
    case 14:
      return NewSpin();
    case 15:
      return ScriptedRouletteBet();
    case 17:
      return SetState(RouletteBetInput());
    case 20:
      OverlayCallback = nullptr;
      return SetState(EvaluateRouletteSpin(), false);
    case 25:
      return StartSpin();
    case 40:
      SetEffectByte(kWonAnything, g.won > 0 ? 1 : 0);
      return SetState(41);
    case 41:
      // Decides by the effect byte written in state 40, not by won, so the byte must keep its
      // value between the two steps.
      return SetState(EffectByte(kWonAnything) == 0 ? 120 : 50);
    case 45:
      return SetState(ShowRouletteWins(11, 1));
    case 50:
      return SetState(PayRouletteStep());
    case 90:
      if (platform::NowMs() - g.step_timer > 1000) SetState(100);
      return;
    case 100:
      RestoreListArea();
      DrawRouletteNumbers();
      return SetState(120);
    case 120:
      return HideChips();
    case 254:
      // EndRoulette does not touch the overlay callback, so it is cleared here, one step before
      // the game object is released.
      OverlayCallback = nullptr;
      return SetState(255);
    default:
      return RunWheelState(state);
  }
}

}  // namespace zr3
