// What the field asks of the magic table.
#pragma once

#include <cstdint>

namespace zr3 {

// The effect sprite set (animation number) that a magic's effect draws with.
int GetMagicAnim(int32_t magic);

}  // namespace zr3
