#include "effects/script_effects.h"

#include "engine/log.h"

namespace zr3 {

std::array<ScriptFx, kScriptFxSlots> ScriptFxTable{};

namespace {

void ReportSceneStandIn() {
  static bool said = false;
  ReportStandIn(said, "the picture scenes (each returns at once)");
}

}  // namespace

void RunScene0() {
  ReportSceneStandIn();
}

void RunScene1() {
  ReportSceneStandIn();
}

void RunScene2() {
  ReportSceneStandIn();
}

void RunScene3() {
  ReportSceneStandIn();
}

void RunScene4() {
  ReportSceneStandIn();
}

void RunScene5() {
  ReportSceneStandIn();
}

void RunScene6() {
  ReportSceneStandIn();
}

void RunScene7() {
  ReportSceneStandIn();
}

void RunScene8() {
  ReportSceneStandIn();
}

std::array<PictureScene, kPictureScenes> PictureSceneTable = {
    RunScene0, RunScene1, RunScene2, RunScene3, RunScene4,
    RunScene5, RunScene6, RunScene7, RunScene8,
};

}  // namespace zr3
