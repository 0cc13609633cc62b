// The game state of a new game.
#pragma once

namespace zr3 {

// Sets CurrentState to a new game: one party member (member 0) with its two pieces of
// equipment and two items, the first map's position and the default options. Clears the
// snapshot's validity, so a later map entry never returns to an earlier game's snapshot.
void InitNewGame();

}  // namespace zr3
