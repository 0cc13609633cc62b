/*
 * Drawing the icon only passes a flag that outlives the call to ReportStandIn.
 */
#include "battle/battle_screen.h"

#include "engine/log.h"

namespace zr3 {

namespace {

bool said = false;

void Report() {
  ReportStandIn(said, "the selected command's icon (draws nothing)");
}

}  // namespace

void DrawSelectedCommandIcon() {
  Report();
}

}  // namespace zr3
