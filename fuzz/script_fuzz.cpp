// Input: byte 0 chooses the current object (0..128), bytes 1-4 the random state, the rest is a
// script block, run from offset 0 over a fresh game state with an instruction limit. The block
// lies in a buffer of exactly its size, so the sanitizers see any read past it; every opcode,
// built or not, may run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/control_code.h"
#include "engine/random.h"
#include "engine/work_areas.h"
#include "field/script.h"
#include "platform/backend.h"
#include "state/game_state.h"

namespace {

constexpr size_t kHeader = 5;
constexpr uint64_t kStepLimit = 20000;

struct Setup {
  Setup() {
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    // The work areas give external scripts their buffer; no archive exists, so they never load.
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  zr3::CurrentState = zr3::GameState{};
  zr3::SetCurrentObject(data[0] % 129);
  zr3::RandomState = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) |
                     static_cast<uint32_t>(data[4]) << 24;

  const size_t length = size - kHeader;
  const std::unique_ptr<uint8_t[]> block(new uint8_t[length]);
  std::copy(data + kHeader, data + size, block.get());
  zr3::SetScriptBase({block.get(), length});
  zr3::detail::LimitScriptSteps(kStepLimit);
  try {
    zr3::RunScriptAt(0);
  } catch (const zr3::ControlCode&) {
    // Return to title and quit pass every runner.
  }
  zr3::SetScriptBase({});
  return 0;
}
