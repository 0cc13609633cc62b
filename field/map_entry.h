// The map script block's hooks that the map data calls: the start script, run after map data
// is loaded.
#pragma once

#include <cstdint>

namespace zr3 {

// Offset of the start script in the map script header.
constexpr uint16_t kStartScriptField = 0x0C;

// Render effect mode 0, the camera's movement box and the attribute plane for the loaded
// blocks, then the map's start script; EntryReason is 0 afterwards. The script's result.
uint32_t RunMapStartScript();

}  // namespace zr3
