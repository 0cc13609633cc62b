#include "effects/script_effects.h"

namespace zr3 {

void RunScene0() {}
void RunScene1() {}
void RunScene2() {}
void RunScene3() {}
void RunScene4() {}
void RunScene5() {}
void RunScene6() {}
void RunScene7() {}
void RunScene8() {}

}  // namespace zr3
