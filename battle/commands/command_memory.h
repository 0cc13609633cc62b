// What the command interface remembers of each party slot for one battle: the last command taken
// from the ring and the list positions of the item list and of each skill group's list.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

constexpr int kSkillGroups = 6;

struct ListPosition {
  int32_t scroll_top = 0;
  int32_t cursor_row = 0;
};

struct CommandMemoryRecord {
  int32_t command = 0;
  ListPosition items;
  std::array<ListPosition, kSkillGroups> skills;
};

// One record per party slot (the slot FindPartySlot gives for a member).
extern std::array<CommandMemoryRecord, 6> CommandMemory;

}  // namespace zr3
