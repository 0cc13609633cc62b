/*
 * Runs the six effect-table scenes, which take their input from actor records, effect bytes and
 * the current state instead of the script context. The orbit and tile scenes do one step per call
 * and rely on what earlier calls stored; the white flash and the game end block on timers until
 * they are through. Effect byte 30 chooses between flash and doubles, while bytes 4, 16 and 31
 * carry the puzzle's results. The window scene narrows GameView, and the game end puts it back
 * before it leaves by a throw.
 */
#include "effects/table_scenes.h"

#include <cmath>

#include "effects/effect_state.h"
#include "effects/floor_puzzle.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "field/actors/actors.h"
#include "field/game/save_files.h"
#include "field/map/map_blocks.h"
#include "field/view/display_list.h"
#include "field/view/overlay.h"
#include "field/view/scroll_picture.h"
#include "platform/display.h"
#include "sound/sound_effects.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

using GS = GameState;

namespace {

// ---- SceneOrbit

constexpr uint32_t kOrbitCentre = 24;
constexpr uint32_t kOrbitActors = 44;
constexpr uint32_t kOrbitOnA = 0x04;
constexpr uint32_t kOrbitOnB = 0x08;
constexpr size_t kOrbitAngle = 0x50;    // 720 steps a turn
constexpr size_t kOrbitRadiusA = 0x54;  // of the centre actor
constexpr size_t kOrbitRadiusB = 0x58;
constexpr double kHalfDegree = 0.008726646259722222;

// The angle counts half degrees and the result is cut toward zero. Angle 180 is a quarter turn:
// with radius 100 the sine gives 100 and the cosine 0.
int32_t OrbitOffset(double angle, int32_t radius, double (*wave)(double)) {
  return static_cast<int32_t>(wave(angle * kHalfDegree) * radius);
}

// Brings actor k's angle into 0 to 720 by one turn at most and puts it on the circle of radius
// about the centre.
void PlaceOnOrbit(uint32_t k, int32_t cx, int32_t cy, int32_t radius) {
  // 725 is stored back as 5, while 720 itself passes unchanged. A single correction is enough only
  // while the angle moves by less than a turn between calls.
  int32_t angle = ActorField(k, kOrbitAngle);
  if (angle > 720) angle -= 720;
  if (angle < 0) angle += 720;
  SetActorField(k, kOrbitAngle, angle);
  SetActorField(k, GS::kActorFineX, cx + OrbitOffset(angle, radius, std::sin));
  SetActorField(k, GS::kActorFineY, cy + OrbitOffset(angle, radius, std::cos));
}

// ---- SceneTileAnim

constexpr int32_t kPuzzleBlockX = 17;
constexpr int32_t kPuzzleBlockY = 41;
constexpr uint8_t kSwitchStepped = 3;
constexpr uint8_t kUnderLeader = 0x08;
constexpr uint8_t kRightOfLeader = 0x10;

bool IsSpecialCell(uint16_t cell) {
  return cell == 5 || cell == 676 || cell == 677 || cell == 678;
}

// Each zone value covers 2 x 2 map cells, and the first zone that contains the point decides. On
// an odd column over a 0 the next value is taken instead: with x0 = 10, px = 13 on the top row
// gives i = 1, and if values[1] is 0 the result is values[2]. Outside the zones the result is 0.
uint8_t ZoneValue(int32_t px, int32_t py) {
  for (const FloorZone& z : FloorZones) {
    if (px < z.x0 || px >= z.x0 + 2 * z.width || py < z.y0 || py >= z.y0 + 2 * z.height) continue;
    const size_t i = static_cast<size_t>((py - z.y0) / 2 * z.width + (px - z.x0) / 2);
    const size_t cells = static_cast<size_t>(z.width * z.height);
    if (i >= cells || i >= z.values.size()) return 0;
    if (z.values[i] == 0 && (px - z.x0) % 2 == 1 && i + 1 < cells) {
      return z.values[i + 1];
    }
    return z.values[i];
  }
  return 0;
}

// Cells outside the field map are left alone: only the puzzle's own block is rewritten.
void CopySwitchPatch(const FloorSwitch& s, int32_t dx, int32_t dy) {
  for (int32_t j = 0; j < s.height; ++j) {
    for (int32_t i = 0; i < s.width; ++i) {
      const int32_t x = s.x + i + dx;
      const int32_t y = s.y + j + dy;
      if (x < 0 || x >= kFieldMapWidth || y < 0 || y >= kFieldMapHeight) continue;
      // The replacement cells lie one switch width to the right of source_x, so the source columns
      // run from source_x + width to source_x + 2 * width - 1.
      SetMapCell(0, x, y, MapCell(1, s.source_x + s.width + i, s.source_y + j));
    }
  }
}

// A switch also counts as stepped on from the column just left of it, since px and px + 1 are both
// tested as the leader's cells later. The loop goes on after a hit, so overlapping switches all
// fire; switch k sets flag k + 1.
void StepOnSwitches(int32_t px, int32_t py, int32_t dx, int32_t dy) {
  for (size_t k = 0; k < kFloorSwitches; ++k) {
    const FloorSwitch& s = FloorSwitches[k];
    if (px < s.x - 1 || px >= s.x + s.width || py < s.y || py >= s.y + s.height) continue;
    SetEffectByte(31, kSwitchStepped);
    SetFlag(static_cast<uint32_t>(k + 1));
    CopySwitchPatch(s, dx, dy);
  }
}

// ---- SceneWhiteFlash

constexpr uint8_t kFlashVariant = 0x50;  // "P"
constexpr uint32_t kFlashActors[] = {8, 9, 10, 11, 12, 13, 14, 15, 22, 23};
constexpr int kSceneFirst = 16;
constexpr int kSceneLast = 207;
constexpr uint32_t kRegeneration = 0x4000;

void WaitUnits(uint16_t units) {
  StartTimerC(units);
  WaitTimerC();
}

// Entries 16 to 207 level / steps of the way from saved toward white, then uploaded.
void FlashStep(const Palette& saved, int level, int steps) {
  WaitUnits(2);
  for (int i = kSceneFirst; i <= kSceneLast; ++i) {
    // Each level is worked out from the saved colours, so rounding does not build up. A component
    // of 55 at level 32 of 64 becomes 55 + 200 * 32 / 64 = 155; level 0 gives the saved value and
    // level == steps gives 255.
    auto toward = [&](uint8_t c) { return static_cast<uint8_t>(c + (255 - c) * level / steps); };
    WorkPalette[i].red = toward(saved[i].red);
    WorkPalette[i].green = toward(saved[i].green);
    WorkPalette[i].blue = toward(saved[i].blue);
  }
  platform::WaitVerticalBlank();
  UpdatePalette();
}

// Rises to white in 65 steps, lowers the sound in 30, redraws the view, then returns to the saved
// colours in 17. The saved copy is taken first because FlashStep overwrites WorkPalette.
void WhiteFlash() {
  ScratchPalette = WorkPalette;
  const Palette saved = ScratchPalette;
  for (int level = 0; level <= 64; ++level) FlashStep(saved, level, 64);
  for (int attenuation = 0; attenuation < 180; attenuation += 6) {
    SetAllSEVolume(attenuation);
    WaitUnits(1);
  }
  StopAllSE();
  StartFrameWait(10);
  // Cleared before the redraw so that the two passes below no longer have an overlay callback to
  // run; the rise has left entries 16 to 207 white by now.
  OverlayCallback = nullptr;
  for (int i = 0; i < 2; ++i) {
    if (RenderCallback != nullptr) RenderCallback();
    Present();
  }
  WaitFrame();
  for (int level = 16; level >= 0; --level) FlashStep(saved, level, 16);
  WorkPalette = saved;
}

// The free effect-sprite record that the magic core hands out, and the copy of a template into
// it.
int32_t FindFreeSpriteRecord() {
  // Records below 16 are never handed out; the first disabled one from there on is taken.
  for (uint32_t k = 16; k < GS::kActorSlots; ++k) {
    if (ActorField(k, GS::kActorFlags) & ActorFlag::kDisabled) return static_cast<int32_t>(k);
  }
  return -1;
}

void CopySpriteTemplate(uint32_t dst, uint32_t template_actor) {
  const size_t from = GS::Actor(template_actor);
  const size_t to = GS::Actor(dst);
  // The template comes from RamSnapshot, so changes made to that actor in CurrentState since then
  // do not reach the double. The whole record is copied, including flags and link.
  for (size_t i = 0; i < GS::kActorSize; ++i) CurrentState.SetU8(to + i, RamSnapshot.U8(from + i));
  SetActorField(dst, GS::kActorDrawVariant, ActorField(dst, GS::kActorDrawVariant) & ~0xFFF);
  const int32_t size_class = ActorField(dst, GS::kActorSizeClass) & 0xF;
  // Fine coordinates count 16 to a map cell, so the two size classes shift the double by half a
  // cell, class 4 to the left and class 5 to the right.
  if (size_class == 4) SetActorField(dst, GS::kActorFineX, ActorField(dst, GS::kActorFineX) - 8);
  if (size_class == 5) SetActorField(dst, GS::kActorFineX, ActorField(dst, GS::kActorFineX) + 8);
}

// A double of the snapshot's template actor linked after record after; -1 when no record is
// free.
int32_t MakeDouble(uint32_t after, uint32_t template_actor) {
  const int32_t slot = FindFreeSpriteRecord();
  if (slot < 0) return -1;
  CopySpriteTemplate(static_cast<uint32_t>(slot), template_actor);
  SetActorField(after, GS::kActorNextLinked, slot);
  // The copy brought the template's own link along; -1 ends the chain at the new record.
  SetActorField(static_cast<uint32_t>(slot), GS::kActorNextLinked, -1);
  return slot;
}

void MakeDoubles() {
  for (uint32_t k = 0; k < 6; ++k) {
    // Actors 6 to 11 get doubles of templates 8 to 13. The first two get another from 14 and 15,
    // linked behind the first double: 6 leads to the double of 8, which leads to the double of 14.
    const int32_t first = MakeDouble(6 + k, 8 + k);
    if (k < 2) MakeDouble(first >= 0 ? static_cast<uint32_t>(first) : 6 + k, 14 + k);
  }
  for (size_t slot : {6, 7, 8}) {
    BattleChars[slot].SetU32(BattleChar::kStatus,
                             BattleChars[slot].U32(BattleChar::kStatus) | kRegeneration);
  }
}

void ClearAndPresent() {
  ClearSurface(1);
  Present();
}

}  // namespace

void SceneOrbit(ScriptContext& /*ctx*/) {
  // The centre is read once before the loop, so all actors of this step share it even if record 24
  // is itself placed on a circle.
  const int32_t cx = ActorField(kOrbitCentre, GS::kActorFineX);
  const int32_t cy = ActorField(kOrbitCentre, GS::kActorFineY);
  const int32_t radius_a = ActorField(kOrbitCentre, kOrbitRadiusA);
  const int32_t radius_b = ActorField(kOrbitCentre, kOrbitRadiusB);
  for (uint32_t k = 0; k < kOrbitActors; ++k) {
    const uint32_t flags = static_cast<uint32_t>(ActorField(k, GS::kActorFlags));
    if (flags & ActorFlag::kDisabled) continue;
    // With both flags the second placing wins, its angle wrapped once more.
    if (flags & kOrbitOnA) PlaceOnOrbit(k, cx, cy, radius_a);
    if (flags & kOrbitOnB) PlaceOnOrbit(k, cx, cy, radius_b);
  }
}

void SceneTileAnim(ScriptContext& /*ctx*/) {
  const int32_t x = ActorField(0, GS::kActorX);
  const int32_t y = ActorField(0, GS::kActorY);
  // Acts only when the leader stands exactly on a cell: at x = 20 the fine position must be 320.
  // Between cells the effect bytes stay as they are.
  if (ActorField(0, GS::kActorFineX) != 16 * x || ActorField(0, GS::kActorFineY) != 16 * y) return;
  const int32_t bx = ActorField(0, GS::kActorBlockX);
  const int32_t by = ActorField(0, GS::kActorBlockY);
  const int32_t px = x - kBlockWidth * bx;
  const int32_t py = y - kBlockHeight * by;
  SetEffectByte(16, ZoneValue(px, py));

  // dx and dy turn cells of the puzzle's block into field map cells. If the current state's block
  // x is 16, the puzzle block 17 begins one kBlockWidth into the map.
  const int32_t dx = kBlockWidth * (kPuzzleBlockX - CurrentState.I32(GS::kBlockX));
  const int32_t dy = kBlockHeight * (kPuzzleBlockY - CurrentState.I32(GS::kBlockY));
  // Steps anywhere but in the puzzle's block rewrite nothing.
  if (bx == kPuzzleBlockX && by == kPuzzleBlockY) StepOnSwitches(px, py, dx, dy);
  if (EffectByte(31) != kSwitchStepped) return;
  uint8_t marks = EffectByte(4);
  // Read after StepOnSwitches, so the cells it has just rewritten are the ones tested. Marks are
  // only added here, never cleared.
  if (IsSpecialCell(MapCell(0, px + dx, py + dy))) marks |= kUnderLeader;
  if (IsSpecialCell(MapCell(0, px + dx + 1, py + dy))) marks |= kRightOfLeader;
  SetEffectByte(4, marks);
}

void SceneWhiteFlash(ScriptContext& /*ctx*/) {
  if (EffectByte(30) != kFlashVariant) {
    MakeDoubles();
    return;
  }
  for (uint32_t k : kFlashActors) {
    // The flash actors must be enabled and visible before WhiteFlash redraws the view.
    SetActorField(k, GS::kActorFlags,
                  ActorField(k, GS::kActorFlags) & ~(ActorFlag::kDisabled | ActorFlag::kHidden));
  }
  ResetDispWork();
  WhiteFlash();
}

void SceneStartScroll(ScriptContext& /*ctx*/) {
  FadeOut(0);
  ClearAndPresent();
  // Clears once more after the present, so that the picture is not drawn over older contents.
  ClearSurface(1);
  SetGameMode(4);
  LoadFrame(3);
  ShowPictureScreen(true);
  StartScrollPicture();
  FadeIn(0);
}

void SceneSetWindow(ScriptContext& /*ctx*/) {
  OverlayCallback = nullptr;
  // 96 + 288 = 384 leaves 96 rows free both above and below on the 480-row screen.
  GameView.y = 96;
  GameView.height = 288;
  ViewMode = 0x10;
  SetGameMode(8);
}

void SceneGameEnd(ScriptContext& /*ctx*/) {
  ClearAndPresent();
  ClearAndPresent();
  FadeOut(0);
  GameView.y = kNormalGameView.y;
  GameView.height = kNormalGameView.height;
  OverlayCallback = nullptr;
  SetGameMode(1);
  WaitUnits(300);
  LoadFrame(0);
  ShowPictureScreen(true);
  FadeInFromBlackSmooth();
  CurrentState.SetU32(GS::kSystemFlags, CurrentState.U32(GS::kSystemFlags) |
                                            SystemFlag::kFieldHidden | SystemFlag::kNoEntryWipe);
  ViewMode = 0x10;
  DeleteSuspendData();
  // Must stay last, because the throw skips whatever follows; the flags, the view and the suspend
  // data are settled by then.
  ThrowControl(kReturnToTitle);
}

}  // namespace zr3
