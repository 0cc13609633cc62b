#include "effects/script_effects.h"

namespace zr3 {

std::array<ScriptFx, kScriptFxSlots> ScriptFxTable{};

void RunScene0() {}
void RunScene1() {}
void RunScene2() {}
void RunScene3() {}
void RunScene4() {}
void RunScene5() {}
void RunScene6() {}
void RunScene7() {}
void RunScene8() {}

std::array<PictureScene, kPictureScenes> PictureSceneTable = {
    RunScene0, RunScene1, RunScene2, RunScene3, RunScene4,
    RunScene5, RunScene6, RunScene7, RunScene8,
};

}  // namespace zr3
