#include "field/script/script_flow.h"

#include "engine/camera.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/draw_hex.h"
#include "engine/frame_step.h"
#include "engine/loaders.h"
#include "engine/random.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/wipe.h"
#include "field/game/save_files.h"
#include "rules/equipment.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

// Worn by a party member, this item keeps the random flag of opcode 54 clear.
constexpr int32_t kItemKeepingRandomFlagClear = 276;
// Flags set together by opcode 143.
constexpr int32_t kFlagBlockFirst = 5120;
constexpr int32_t kFlagBlockLast = 5151;
// Frame periods the frame timer waits after a yield, less one.
constexpr uint16_t kYieldFrames = 5;
// The map change: bit 7 of its wipe byte keeps the suspend file as it is; the wipe's frames.
constexpr uint8_t kKeepSuspendFile = 0x80;
constexpr int kChangeMapWipeFrames = 80;
// The hex display: four digits of this variable.
constexpr int kHexDigits = 4;

// Puts ScriptBase back however the external run ends.
class ScriptBaseRestorer {
 public:
  ScriptBaseRestorer() : saved_(ScriptBase) {}
  ~ScriptBaseRestorer() { SetScriptBase(saved_); }
  ScriptBaseRestorer(const ScriptBaseRestorer&) = delete;
  ScriptBaseRestorer& operator=(const ScriptBaseRestorer&) = delete;

 private:
  std::span<const uint8_t> saved_;
};

// Puts CurrentObject and LocalBase back however the run with the leader ends.
class CurrentObjectRestorer {
 public:
  CurrentObjectRestorer() : object_(CurrentObject), base_(LocalBase) {}
  ~CurrentObjectRestorer() {
    CurrentObject = object_;
    LocalBase = base_;
  }
  CurrentObjectRestorer(const CurrentObjectRestorer&) = delete;
  CurrentObjectRestorer& operator=(const CurrentObjectRestorer&) = delete;

 private:
  uint32_t object_;
  uint32_t base_;
};

// Reads a token operand: the flag number in value.
int32_t ReadFlagNumber(ScriptContext& ctx) {
  ScrReadToken(ctx);
  return ctx.value;
}

}  // namespace

void ScrOpIf(ScriptContext& ctx) {
  ScrEvalExpr(ctx, 0);
  const uint16_t target = ScrReadWord(ctx);
  if (ctx.value == 0) ScrJump(ctx, target);
}

void ScrOpGoto(ScriptContext& ctx) {
  ScrJump(ctx, ScrReadWord(ctx));
}

// Cases are compared with the whole 32-bit value, so a negative value matches none.
void ScrOpSwitch(ScriptContext& ctx) {
  ScrEvalExpr(ctx, 0);
  const uint16_t cases = ScrReadWord(ctx);
  for (uint16_t i = 0; i < cases; ++i) {
    const int32_t match = ScrReadWord(ctx);
    const uint16_t target = ScrReadWord(ctx);
    if (ctx.value == match) {
      ScrJump(ctx, target);
      return;
    }
  }
  ScrJump(ctx, ScrReadWord(ctx));
}

void ScrOpExpr(ScriptContext& ctx) {
  ScrEvalExpr(ctx, 0);
}

// The bottom value is a reference to a variable of CurrentObject.
void ScrOpLocalExpr(ScriptContext& ctx) {
  const uint16_t offset = ScrReadWord(ctx);
  ScrEvalExpr(ctx, static_cast<int32_t>(offset + LocalBase));
}

void ScrOpSkipWord(ScriptContext& ctx) {
  ScrReadWord(ctx);
}

void ScrOpCall(ScriptContext& ctx) {
  const uint16_t target = ScrReadWord(ctx);
  if (target != 0) RunNestedScript(target);
}

void ScrOpWait(ScriptContext& ctx) {
  ScrReadToken(ctx);
  StartTimerC(static_cast<uint16_t>(ctx.value));
  WaitTimerC();
  StartFrameWait(0);
}

void RedrawScriptFrame() {
  WaitFrame();
  RestoreMouseCursor(1);
  RenderScene();
  DrawWindowsFull();
  PresentWithCursor();
  RenderScene();
  DrawWindows();
  PresentWithCursor();
  StartFrameWait(0);
}

void ScrOpRedraw(ScriptContext&) {
  RedrawScriptFrame();
}

void ScrOpTestClearFlag(ScriptContext& ctx) {
  const int32_t n = ReadFlagNumber(ctx);
  const bool was_set = ScriptFlag(ctx, n);
  if (was_set) SetScriptFlag(ctx, n, false);
  ctx.value = was_set;
}

void ScrOpTestSetFlag(ScriptContext& ctx) {
  const int32_t n = ReadFlagNumber(ctx);
  const bool was_clear = !ScriptFlag(ctx, n);
  if (was_clear) SetScriptFlag(ctx, n, true);
  ctx.value = was_clear;
}

void ScrOpRedrawCall(ScriptContext& ctx) {
  RedrawScriptFrame();
  ScrOpCall(ctx);
}

// The suspend file is written before the new map number is stored, so that it holds the map
// being left, with the leader where it left from.
void ScrOpChangeMap(ScriptContext& ctx) {
  const uint8_t wipe = ScrReadByte(ctx);
  const uint16_t map = ScrReadWord(ctx);
  const uint8_t entrance = ScrReadByte(ctx);
  const uint8_t delay = ScrReadByte(ctx);
  if ((wipe & kKeepSuspendFile) == 0) WriteSuspendData(true);  // a failure is reported there
  UpdateLeaderScreenPos();
  CurrentState.SetU32(GameState::kMapNumber, map);
  CurrentState.SetU32(GameState::kEntrance, entrance);
  StartTimerD(delay);
  if ((CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kNoEntryWipe) == 0) {
    WipeOut(static_cast<int>((wipe & ~kKeepSuspendFile) + ViewMode), kChangeMapWipeFrames);
  }
  ThrowControl(kLeaveMap);
}

void ScrOpCallWithLeader(ScriptContext& ctx) {
  const uint16_t target = ScrReadWord(ctx);
  CurrentObjectRestorer restorer;
  SetCurrentObject(0);
  if (target != 0) RunNestedScript(target);
}

void ScrOpYield(ScriptContext&) {
  StartFrameWait(kYieldFrames);
  ThrowControl(kScriptYield);
}

void ScrOpRandom(ScriptContext& ctx) {
  ctx.value = Random(ScrReadByte(ctx));
}

void ScrOpRandomFlag(ScriptContext& ctx) {
  const int32_t n = ReadFlagNumber(ctx);
  const bool set = Random(3) != 0 && !IsEquippedByParty(kItemKeepingRandomFlagClear);
  SetScriptFlag(ctx, n, set);
}

void ScrOpRedrawOnce(ScriptContext&) {
  RenderScene();
  DrawWindows();
  WaitFrame();
  PresentWithCursor();
}

// The external script runs with a runner of its own: a yield, battle end or map change in it
// ends only the external script, and its result stays in ScriptResult.
void ScrOpExternal(ScriptContext& ctx) {
  const uint16_t entry = ScrReadWord(ctx);
  if (!LoadEventEntry(entry)) return;  // the loader has reported it
  ScriptBaseRestorer restorer;
  SetScriptBase(EventScriptBuffer());
  RunScriptAt(0);
}

// The expression usually stores the value to show.
void ScrOpShowHex(ScriptContext& ctx) {
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  ScrEvalExpr(ctx, 0);
  DrawHex8(x, y, CurrentState.U32(GameState::kLastGold), kHexDigits);
}

void ScrOpTimerGDone(ScriptContext& ctx) {
  ctx.value = TimerGExpired();
}

void ScrOpSetFlagBlock(ScriptContext& ctx) {
  for (int32_t n = kFlagBlockFirst; n <= kFlagBlockLast; ++n) SetScriptFlag(ctx, n, true);
}

}  // namespace zr3
