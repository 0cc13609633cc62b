#include "field/map_entry.h"

#include <span>

#include "engine/camera.h"
#include "field/map_blocks.h"
#include "field/script.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

// A header field of the map's script block; 0 (no script) past the block's end.
uint16_t HeaderField(uint16_t offset) {
  const std::span<const uint8_t> block = ScriptBase;
  return size_t{offset} + 2 <= block.size() ? LoadLe16(block.data() + offset) : 0;
}

}  // namespace

uint32_t RunMapStartScript() {
  CurrentState.SetU32(GameState::kRenderMode, 0);
  SetCameraBounds();
  BuildMapAttributes();
  const uint32_t result = RunScript(HeaderField(kStartScriptField));
  CurrentState.SetU32(GameState::kEntryReason, kFreshEntry);
  return result;
}

}  // namespace zr3
