// The ring of command icons that opens around the party member being commanded: its entries,
// their places on the circle as it opens and turns, the pointer's hit test, and its drawing
// with the rotating cursor and the chosen command's large picture.
#pragma once

#include <array>
#include <cstdint>

#include "battle/commands/command_memory.h"

namespace zr3 {

// Command numbers: 0-5 the six skill groups (kSkillGroups), then these.
constexpr int32_t kCommandMove = 6;
constexpr int32_t kCommandItems = 7;
constexpr int32_t kCommandAttack = 8;
constexpr int32_t kCommandTactics = 9;

// Bits of an entry's flags.
constexpr uint32_t kRingEntryPointed = 0x1;  // the pointer is on it: drawn blinking
constexpr uint32_t kRingEntryDisabled = 0x2;

constexpr int32_t kRingMissed = -3;
constexpr int32_t kRingRadius = 38;

// Every command fits, so that a member with skills in all six groups loses none of them.
constexpr int32_t kRingCapacity = 10;

class CommandRing {
 public:
  // Empties every entry and holds nothing; count 8 until the first Build.
  CommandRing();

  // Takes the member's commands in ring order (the skill groups it has a skill in, move,
  // tactics, items, attack), every icon at the centre; the anchor is held to 48-512, 64-304.
  void Build(int32_t character_id, int32_t anchor_x, int32_t anchor_y);
  // Places every entry for step k of an n-step turn toward the next entry (direction 0 or 2)
  // or the previous one (4 or 6); other directions leave the entries where they are.
  void Rotate(int32_t direction, int32_t steps, int32_t step);
  // The entries on a circle of the radius, entry selected + k at angle k * 2 pi / count - turn.
  void PlaceOnCircle(int32_t radius, double turn);
  void Draw();
  // The entry whose centre is nearest the pointer when it is nearer than 24 pixels (it becomes
  // the selected and pointed one, and the cursor shows); else kRingMissed.
  int32_t HitTest(int32_t x, int32_t y);
  // Copies the 96 x 96 area the ring may cover from display surface source to destination.
  void BlitBackground(int destination, int source) const;

  std::array<uint32_t, kRingCapacity> flags{};
  std::array<int32_t, kRingCapacity> command{};
  std::array<int32_t, kRingCapacity> icon{};
  std::array<int32_t, kRingCapacity> x{};
  std::array<int32_t, kRingCapacity> y{};
  int32_t selected = 0;
  int32_t count = 0;
  int32_t anchor_x = 0;
  int32_t anchor_y = 0;
  uint32_t blink_counter = 0;
  uint8_t cursor_shown = 0;

 private:
  void Place(int32_t entry, double angle, int32_t radius);
};

extern CommandRing CommandRingObject;

// Member 16 while battle slot 15 is in use: only skill group 3 and the tactics can be chosen.
bool RingRestricts(int32_t character_id);

// The rotating cursor's phase, 0-31.
extern int32_t RingCursorPhase;

// Into the locked surface: a line with both end points drawn.
void DrawLine8(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
// A square of radius 16 about the rectangle's centre that turns a quarter turn every 32 calls
// and cycles its colour through 244-247.
void DrawRotatingCursor(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The battle renderer's last drawing each frame: the chosen command's large picture in the
// ring's centre while the cursor shows.
void DrawSelectedCommandIcon();

}  // namespace zr3
