// The title menu: continue, new game, settings, quit, run again and again until the player
// quits or a game ends the program.
#pragma once

namespace zr3 {

// Runs the menu over the title picture (game mode 5), then leaves the back buffer cleared.
void TitleLoop();

// Carries out one answer of the menu; false when the loop ends. An answer outside 0..3 ends it
// at once, without the music fade of quit.
bool OnTitleChoice(int choice);

}  // namespace zr3
