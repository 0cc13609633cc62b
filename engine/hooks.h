// Calls from the engine up into the game layers. The engine runs without them: every entry
// starts as a function that does nothing, and the game layers install theirs at start-up.
#pragma once

#include <cstdint>

namespace zr3 {

struct EngineHooks {
  // Forgets the field's drawn screen cells, so that the next field frame draws every cell.
  void (*reset_disp_work)();
  // Draws the six party status panels below the play view in full.
  void (*draw_party_status)();
  // Centres the world map on the party and copies the view into the back buffer.
  void (*centre_map_on_party)();
  // Advances the scrolling picture of game mode 4 by one step.
  void (*step_scroll_picture)();
  // A media device arrived or left.
  void (*music_device_change)(uint32_t event);
  // A music device reported the end of a command.
  void (*music_notify)(uint32_t flags, uint32_t device_id);
  // The program was switched to (true) or away from (false).
  void (*activate_app)(bool active);
  // Plays sound effect n (allow_dup: it may overlap itself; load_only: only load it; attenuation
  // 0 to 256); false when it did not play.
  bool (*play_se)(int32_t n, uint8_t allow_dup, uint8_t load_only, int32_t attenuation);
  // The player may act in this field frame (the field tick set it).
  bool (*player_in_control)();
  // The zero-terminated name of item id, which the messages insert.
  const uint8_t* (*item_name)(uint32_t id);
};

extern EngineHooks Hooks;

// Puts every entry back to its do-nothing default.
void ResetEngineHooks();

}  // namespace zr3
