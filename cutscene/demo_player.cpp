#include "cutscene/demo_player.h"

#include "engine/hooks.h"

namespace zr3 {

DemoPlayer GlobalDemoPlayer;

// Nothing plays yet, so there is nothing to pause or resume.
void DemoPlayer::OnActivateApp(uint32_t /*active*/) {}

void InstallCutsceneHooks() {
  Hooks.activate_app = [](bool active) { GlobalDemoPlayer.OnActivateApp(active ? 1 : 0); };
}

}  // namespace zr3
