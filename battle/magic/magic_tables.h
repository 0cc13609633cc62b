// The three routine tables by magic id, and the stand-ins that hold the places of the routines
// not built yet.
#pragma once

#include <cstdint>

namespace zr3 {

// Ids 0-199 that have no magic: StartMagicNone casts nothing and NullHandler runs them.
bool IsNoMagicId(int32_t magic);

// Whether the id's cast or update routine is still the stand-in of a routine not built yet.
bool CastStandsIn(int32_t magic);
bool UpdateStandsIn(int32_t magic);

}  // namespace zr3
