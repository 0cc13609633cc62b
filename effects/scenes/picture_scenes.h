// The picture scenes' frame: loading a scene's three pictures, putting the window up, and the
// frame loop that animates it and runs its text until the player closes it.
#pragma once

#include <cstdint>

namespace zr3 {

// The entries and music of illustrated scene 0 to 7.
struct PictureSceneEntries {
  int32_t mask;
  int32_t text;
  int32_t picture;
  int32_t music;  // -1: none
};
extern const PictureSceneEntries kPictureSceneEntries[8];

// Runs illustrated scene 0 to 7 to its end, or until DemoRestartFlag is found set. A scene whose
// pictures cannot be loaded says so on stderr and returns.
void RunIllustratedScene(int scene);

}  // namespace zr3
