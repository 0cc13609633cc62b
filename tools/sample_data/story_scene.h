// The elder's story: picture scene 1 of the sample data (its window mask, its text and its
// picture), drawn from code.
#pragma once

#include <cstdint>
#include <map>

#include "tools/start_up_archive.h"

namespace zr3::sample {

// The scene's entries of archive 9 in their stored form, by entry id.
std::map<int32_t, tools::Bytes> StorySceneEntries();

}  // namespace zr3::sample
