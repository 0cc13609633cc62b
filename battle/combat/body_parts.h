// The chain of actor records that shows one participant's body.
#pragma once

#include <cstdint>

namespace zr3 {

// Takes record index out of the chain that starts at record body and frees it (attribute 0x80,
// link -1). Nothing for index -1 or a free body.
void UnlinkSpritePart(int32_t body, int32_t index);

}  // namespace zr3
