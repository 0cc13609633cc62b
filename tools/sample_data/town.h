// The sample data's first playable place: the village a new game starts in (map 0), with two
// townspeople to talk to and a locked door, and the meadow beyond its south gate (map 1).
#pragma once

#include <cstdint>
#include <map>

#include "tools/map_builder.h"

namespace zr3::sample {

// The maps' entries (scripts, chip set, pattern table, blocks) and the sprites they load, by id.
std::map<int32_t, tools::Bytes> FieldEntries();
// The world block table: the village's block and the meadow's block below it.
tools::Bytes FieldWorldBlockTable();

}  // namespace zr3::sample
