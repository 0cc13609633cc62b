// The description box that the camp screens, the battle lists and the shops share, and the help
// text pointer that holds what it shows.
#pragma once

#include <cstdint>

#include "engine/ui/window.h"

namespace zr3 {

extern Window HelpBox;
// The text HelpBox shows (an empty text at first).
extern const uint8_t* HelpText;

// Places HelpBox at (96, 240), 52 columns by 4 rows, in GothicFont.
void SetupHelpBox();
// The help text := the description of the item (entry 50 + id of the item texts).
void SetItemHelpText(int32_t id);
// The description of the item, or of the magic, in HelpBox, opening it (not auto-closing) when
// it is closed; an id below 1 closes the box.
void ShowItemDescription(int32_t id);
void ShowSkillDescription(int32_t magic);

}  // namespace zr3
