/*
 * Holds the command icons as parallel arrays and works out where each one stands, which one is
 * pointed at and how they are drawn. Build fills the entries at the centre, Rotate and
 * PlaceOnCircle move them, and HitTest turns a pointer position into the selection, the pointed
 * flag and cursor_shown. Draw and DrawSelectedCommandIcon read that state, so a frame's hit test
 * has to come before its drawing. The positions are the icons' top left corners, with the centre 8
 * pixels further in.
 */
#include "battle/commands/command_ring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/actors/participants.h"
#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "platform/display.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

CommandRing CommandRingObject;
int32_t RingCursorPhase = 0;

namespace {

using GS = GameState;

constexpr double kFullTurn = 6.283185307;
// An icon's chip is kIconChips + kIconBase + command, plus 16 or 32 while pointed at: the attack
// command, 8, has icon 136, and 152 or 168 when blinking.
constexpr int32_t kIconBase = 128;
constexpr int32_t kIconChips = 0x3600;
constexpr int32_t kPointedIcon = 16;
constexpr int32_t kBlinkingIcon = 32;
constexpr int32_t kPicturePatterns = 0x5F0;
constexpr size_t kPatternBytes = 128;
constexpr double kHitDistance = 24.0;
constexpr double kNoDistance = 999999999.0;
constexpr int32_t kBackgroundSize = 96;

constexpr std::array<int32_t, kRingCapacity> kRingOrder = {
    0, 1, 2, 3, 4, 5, kCommandMove, kCommandTactics, kCommandItems, kCommandAttack};

constexpr int32_t kRestrictedMember = 16;
constexpr size_t kExtraSlot = 15;
constexpr int32_t kExtraMoveA = 145;
constexpr int32_t kExtraMoveB = 146;
constexpr int32_t kRestrictedGroup = 3;
constexpr size_t kSkillListBytes = 32;

constexpr int32_t kCursorColour = 244;
constexpr int32_t kCursorPhases = 32;
constexpr double kCursorPhaseAngle = 0.0490873852109375;
constexpr double kQuarterTurn = 1.57079632675;
constexpr double kCursorRadius = 16.0;

// The second + n brings negative remainders back into range: -1 with n = 6 gives (-1 + 6) % 6 = 5.
// n must not be 0, which Rotate and PlaceOnCircle check first.
int32_t Wrap(int32_t i, int32_t n) {
  return ((i % n) + n) % n;
}

// The groups (bit g for group g) that hold at least one of the member's skills.
uint32_t SkillGroupsOf(int32_t character_id) {
  if (character_id < 0 || character_id >= static_cast<int32_t>(GS::kMemberCount)) return 0;
  const bool extra_moves = CurrentState.U32(GS::kExtraMoves) != 0;
  const size_t list = GS::kSkillLists + kSkillListBytes * static_cast<size_t>(character_id);
  uint32_t groups = 0;
  for (size_t i = 0; i < kSkillListBytes; ++i) {
    const int32_t skill = CurrentState.U8(list + i);
    if (skill == 0) break;
    // These two skills count towards a group only while the kExtraMoves value is set, so they
    // cannot bring up an icon by themselves before that.
    if ((skill == kExtraMoveA || skill == kExtraMoveB) && !extra_moves) continue;
    const int32_t group = GetMagicData(skill).category;
    if (group >= 0 && group < kSkillGroups) groups |= 1u << group;
  }
  return groups;
}

}  // namespace

bool RingRestricts(int32_t character_id) {
  return character_id == kRestrictedMember &&
         (BattleChars[kExtraSlot].U16(BattleChar::kIdWord) & BattleChar::kAbsent) == 0;
}

CommandRing::CommandRing() : count(8) {}

void CommandRing::Build(int32_t character_id, int32_t ax, int32_t ay) {
  anchor_x = std::clamp(ax, 48, 512);
  anchor_y = std::clamp(ay, 64, 304);
  const uint32_t groups = SkillGroupsOf(character_id);
  const bool restricted = RingRestricts(character_id);
  count = 0;
  for (const int32_t c : kRingOrder) {
    // Only skill groups can be left out, so count runs from 4 to 10 and fits the arrays. Groups 0
    // and 3 give the entries 0, 3, 6, 9, 7, 8. The size check comes first, so the shift is done
    // for group numbers alone.
    if (c < kSkillGroups && (groups & (1u << c)) == 0) continue;
    const auto i = static_cast<size_t>(count++);
    // Under the restriction the other commands keep their icons but are disabled; RunCommandRing
    // refuses a confirm on them.
    flags[i] = restricted && c != kRestrictedGroup && c != kCommandTactics ? kRingEntryDisabled : 0;
    command[i] = c;
    icon[i] = kIconBase + c;
    x[i] = anchor_x + 32;
    y[i] = anchor_y;
  }
  selected = 0;
  blink_counter = 0;
  cursor_shown = 0;
}

// Angle 0 is the top and growing angles run to the left. Radius 38 at a quarter turn puts x at
// anchor_x + 32 - 38 = anchor_x - 6 and y at anchor_y. Truncation towards zero keeps offsets on
// opposite sides equal.
void CommandRing::Place(int32_t entry, double angle, int32_t radius) {
  const auto i = static_cast<size_t>(entry);
  x[i] = anchor_x + 32 - static_cast<int32_t>(std::trunc(radius * std::sin(angle)));
  y[i] = anchor_y - static_cast<int32_t>(std::trunc(radius * std::cos(angle)));
}

// Expects selected to be the new entry already. The old one, its neighbour, is first and starts
// near the top, and the others follow at even spacing. With 6 entries, 7 steps and direction 0,
// step 0 has a phase of 60 / 7, about 8.6 degrees, and step 6 the full 60, which brings the new
// entry to the top.
void CommandRing::Rotate(int32_t direction, int32_t steps, int32_t step) {
  if (count <= 0 || steps <= 0) return;
  const double spacing = kFullTurn / count;
  const double phase = spacing * (step + 1) / steps;
  int32_t first = 0;
  double start = 0.0;
  if (direction == 0 || direction == 2) {
    first = Wrap(selected - 1, count);
    start = -phase;
  } else if (direction == 4 || direction == 6) {
    first = Wrap(selected + 1, count);
    start = phase;
  } else {
    return;
  }
  for (int32_t j = 0; j < count; ++j)
    Place(Wrap(first + j, count), start + j * spacing, kRingRadius);
}

void CommandRing::PlaceOnCircle(int32_t radius, double turn) {
  if (count <= 0) return;
  const double spacing = kFullTurn / count;
  for (int32_t k = 0; k < count; ++k) Place(Wrap(selected + k, count), k * spacing - turn, radius);
}

int32_t CommandRing::HitTest(int32_t px, int32_t py) {
  // Cleared for all entries first, so at most one is pointed at after each call.
  for (uint32_t& f : flags) f &= ~kRingEntryPointed;
  int32_t nearest = 0;
  double best = kNoDistance;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t dx = px - x[static_cast<size_t>(i)] - 8;
    const int64_t dy = py - y[static_cast<size_t>(i)] - 8;
    const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // With <=, the later of two equally near entries wins.
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  if (best < kHitDistance) {
    // Pointing alone changes the selection, and with it where the next turn by keys starts. A miss
    // leaves selected as it was.
    selected = nearest;
    flags[static_cast<size_t>(nearest)] |= kRingEntryPointed;
    cursor_shown = 1;
    return nearest;
  }
  cursor_shown = 0;
  return kRingMissed;
}

void CommandRing::Draw() {
  LockSurface(1);
  const PixelView view = LockedView();
  if (view.pixels != nullptr && Chip != nullptr) {
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      int32_t picture = icon[i];
      if ((flags[i] & kRingEntryPointed) != 0) {
        // Bit 4 flips after every four counts, so counts 0-3 show one picture and 4-7 the other.
        picture += (blink_counter & 4) == 0 ? kPointedIcon : kBlinkingIcon;
      }
      const int64_t chip = int64_t{kIconChips} + picture;
      if (chip < 0 || chip >= static_cast<int64_t>(kChipCount)) continue;
      BlitTileRemap(x[i], y[i], kModeNormal, Chip + chip * kChipBytes, view, nullptr, 1);
    }
    if (cursor_shown != 0 && selected >= 0 && selected < count) {
      const auto s = static_cast<size_t>(selected);
      DrawRotatingCursor(x[s] - 4, y[s] - 4, x[s] + 19, y[s] + 19);
    }
  }
  UnlockSurface();
}

// The square fits the open ring: at radius 38, 16-pixel icons span anchor_x - 6 to anchor_x + 86
// and anchor_y - 38 to anchor_y + 54, inside its edges at - 8 and + 88, - 40 and + 56. A larger
// radius needs a larger square.
void CommandRing::BlitBackground(int destination, int source) const {
  const platform::Rect area{anchor_x - 8, anchor_y - 40, anchor_x - 8 + kBackgroundSize,
                            anchor_y - 40 + kBackgroundSize};
  platform::Copy(destination, area, source, area, false);
}

// Pixels outside the locked surface are left out: a caller's mistake must not write past it.
void DrawLine8(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  const PixelView view = LockedView();
  if (view.pixels == nullptr) return;
  auto plot = [&](int32_t px, int32_t py) {
    if (px >= 0 && px < view.width && py >= 0 && py < view.height) view.Row(py)[px] = colour;
  };
  const int32_t dx = std::abs(x1 - x0);
  const int32_t dy = std::abs(y1 - y0);
  const int32_t sx = x1 >= x0 ? 1 : -1;
  const int32_t sy = y1 >= y0 ? 1 : -1;
  // Steps along the longer axis and moves sideways when the error falls below 0. From (0, 0) to
  // (4, 2) the error starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2). Equal
  // end points give one pixel.
  if (dx >= dy) {
    int32_t error = dx / 2;
    for (int32_t i = 0, px = x0, py = y0; i <= dx; ++i, px += sx) {
      plot(px, py);
      error -= dy;
      if (error < 0) {
        py += sy;
        error += dx;
      }
    }
  } else {
    int32_t error = dy / 2;
    for (int32_t i = 0, px = x0, py = y0; i <= dy; ++i, py += sy) {
      plot(px, py);
      error -= dx;
      if (error < 0) {
        px += sx;
        error += dy;
      }
    }
  }
}

void DrawRotatingCursor(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t cx = (x0 + x1) / 2;
  const int32_t cy = (y0 + y1) / 2;
  // One phase is about 2.8 degrees, so phase 31 reaches a quarter turn. A square looks the same
  // there as at 0, so the wrap after 32 phases does not show.
  const double base = (RingCursorPhase + 1) * kCursorPhaseAngle;
  std::array<int32_t, 5> corner_x{};
  std::array<int32_t, 5> corner_y{};
  // The fifth corner lies a full turn from the first and closes the square.
  for (size_t k = 0; k < corner_x.size(); ++k) {
    const double a = static_cast<double>(k) * kQuarterTurn + base;
    corner_x[k] = cx + static_cast<int32_t>(std::trunc(kCursorRadius * std::sin(a)));
    corner_y[k] = cy + static_cast<int32_t>(std::trunc(kCursorRadius * std::cos(a)));
  }
  const auto colour = static_cast<uint8_t>(kCursorColour + RingCursorPhase % 4);
  for (size_t k = 0; k < 4; ++k) {
    DrawLine8(corner_x[k], corner_y[k], corner_x[k + 1], corner_y[k + 1], colour);
  }
  RingCursorPhase = (RingCursorPhase + 1) % kCursorPhases;
}

void DrawSelectedCommandIcon() {
  const CommandRing& ring = CommandRingObject;
  if (ring.cursor_shown == 0 || ring.selected < 0 || ring.selected >= ring.count) return;
  const int64_t pattern =
      int64_t{kPicturePatterns} + ring.command[static_cast<size_t>(ring.selected)];
  // The whole pattern must lie inside the work area, hence pattern + 1 in the size check: the end
  // is tested, not just the start.
  if (CharPat == nullptr || pattern < 0 ||
      static_cast<uint64_t>(pattern + 1) * kPatternBytes > WorkAreaSize(WorkArea::CharPat)) {
    return;
  }
  const uint8_t* bytes = CharPat + pattern * static_cast<int64_t>(kPatternBytes);
  std::array<uint16_t, kSpriteCells> cells{};
  for (size_t i = 0; i < cells.size(); ++i) {
    // Cells are stored low byte first: 0x34 followed by 0x12 gives 0x1234.
    cells[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  LockSurface(1);
  const PixelView view = LockedView();
  if (view.pixels != nullptr) {
    DrawSpriteTiles(ring.anchor_x + 32, ring.anchor_y + 16, kIconChips, cells.data(), kModeNormal,
                    view, -1);
  }
  UnlockSurface();
}

}  // namespace zr3
