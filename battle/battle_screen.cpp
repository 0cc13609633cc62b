#include "battle/battle_screen.h"

#include "engine/log.h"

namespace zr3 {

namespace {

bool said = false;

void Report() {
  ReportStandIn(said, "the battle screen (draws nothing over the play view)");
}

}  // namespace

void DrawBattleHud() {
  Report();
}

void DrawSelectedCommandIcon() {
  Report();
}

}  // namespace zr3
