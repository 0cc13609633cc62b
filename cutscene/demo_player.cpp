#include "cutscene/demo_player.h"

namespace zr3 {

DemoPlayer GlobalDemoPlayer;

// Nothing plays yet, so there is nothing to pause or resume.
void DemoPlayer::OnActivateApp(uint32_t /*active*/) {}

}  // namespace zr3
