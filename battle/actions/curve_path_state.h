// State 14: a body carried along a curve path while the cast that drives it runs (monster 136).
#pragma once

#include "state/battle_char.h"

namespace zr3 {

void StepSplinePath(BattleChar& actor);

}  // namespace zr3
