// The cut-scene player.
#pragma once

#include <cstdint>

namespace zr3 {

class DemoPlayer {
 public:
  // The program was switched to (active non-zero) or away from.
  void OnActivateApp(uint32_t active);
};

// The one player every cut-scene plays in.
extern DemoPlayer GlobalDemoPlayer;

// Tells the global player when the program is switched to or away from.
void InstallCutsceneHooks();

}  // namespace zr3
