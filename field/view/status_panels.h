// The six party status panels below the play view, one per party slot in two columns of three:
// name and level, HP and MP, labels and icons. Outside battle they are drawn in full whenever a
// screen needs them; in battle they are refreshed every frame but redrawn only where something
// changed on the page being drawn, with highlighted backgrounds for the member being commanded
// or targeted and two more icons (the member's action and stance).
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

constexpr int kStatusPanels = 6;

// Per party slot, written by the battle's member and target selection.
constexpr uint32_t kPanelCommanded = 0x1;  // the member being commanded
constexpr uint32_t kPanelTargeted = 0x2;   // the slot under the target cursor
extern std::array<uint32_t, kStatusPanels> PanelHighlight;

// Draws all six panels in full from the member records (from the battle records in game mode
// 2); nothing outside game modes 1, 2, 6 and 7.
void DrawPartyStatus();
// The battle's refresh: redraws on the back buffer's page what changed since that page last
// showed it.
void UpdatePartyStatus();
// Clears the highlights and forgets what each page shows, so that the next refresh draws every
// panel.
void ResetStatusPanelCache();

}  // namespace zr3
