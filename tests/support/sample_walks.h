// The ways through the sample game that several end-to-end tests take, as input-script lines
// from the title menu on (a new game's village shows after the opening, from about 24 s on).
#pragma once

#include <string>

#include "tests/support/program_run.h"

namespace zr3::testing {

// New game; right along the village street into the greeter, his words closed; down the road out
// of the south gate: the meadow shows from about 40 s on, the hero at its entrance (18, 4).
inline std::string ToTheMeadowKeys() {
  return Keys({"down", "return"}, 10000) +
         "30000 key-down right\n33000 key-up right\n"
         "34000 key-down return\n34040 key-up return\n"
         "35000 key-down down\n37500 key-up down\n";
}

// On from the meadow: left into the mason, yes (pressed twice, as a first press may only show the
// message whole); in the hall (from about 49 s) up to the bridge's rows, then right over the plate
// by the channel and the bridge it lays, to the east wall, at (41, 80) by about 58.5 s.
inline std::string ToTheHallsEastWallKeys() {
  return ToTheMeadowKeys() +
         "45000 key-down left\n45400 key-up left\n"
         "47000 key-down return\n47040 key-up return\n"
         "48500 key-down return\n48540 key-up return\n"
         "55000 key-down up\n55300 key-up up\n"
         "56000 key-down right\n58500 key-up right\n";
}

// New game; a step down to the lowest row of the street, right to its east end, up into the host
// of the game corner, who asks at once: yes, and his coins (by about 38 s).
inline std::string ToTheGameCornerHostKeys() {
  return Keys({"down", "return"}, 10000) +
         "30000 key-down down\n30060 key-up down\n"
         "30500 key-down right\n34000 key-up right\n"
         "34500 key-down up\n35500 key-up up\n"
         "36000 key-down return\n36040 key-up return\n"
         "37500 key-down return\n37540 key-up return\n";
}

}  // namespace zr3::testing
