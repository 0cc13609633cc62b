// The game loop. Stand-in until the field's map visits exist: a started game goes straight back
// to the title menu.
#pragma once

namespace zr3 {

// Runs a started game; true when the player goes back to the title menu (the caller plays the
// title music and shows the menu again), false when the program is to end. Leaves the title
// picture, game mode 5 and no renderer behind it.
bool PlayGame();

}  // namespace zr3
