/*
 * Runs a battle from the opening of its data to the control code thrown at its end. RunBattle sets
 * the battle up and then repeats RunBattleFrame in a loop with no exit of its own, so the way out
 * is a throw from one of the end functions. The phase and the music track are kept in
 * CurrentState: each is stored before the event script runs and, where the script may choose, read
 * back afterwards. Victory and retreat merge BattleChars into the map state before they throw,
 * while defeat goes to the title and keeps nothing.
 */
#include "battle/flow/battle_flow.h"

#include <cstdio>
#include <optional>

#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/battle_main.h"
#include "battle/combat/enemy_panels.h"
#include "battle/commands/command_menus.h"
#include "battle/commands/command_party.h"
#include "battle/commands/member_select.h"
#include "battle/data/battle_data.h"
#include "battle/flow/battle_messages.h"
#include "battle/flow/battle_results.h"
#include "battle/flow/battle_setup.h"
#include "battle/grid/collision_maps.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/draw/effect_parts.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_tasks.h"
#include "battle/ui/battle_hud.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "engine/wipe.h"
#include "field/actors/actors.h"
#include "field/actors/sprite_loaders.h"
#include "field/game/save_files.h"
#include "field/script/script.h"
#include "field/script/script_actors.h"
#include "field/view/display_list.h"
#include "field/view/status_panels.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr uint32_t kBattleMode = 2;
constexpr int32_t kVictoryMusic = 11;
constexpr int32_t kRetreatMusic = 10;
constexpr int32_t kDefeatMusic = 10;
constexpr int32_t kMusicFadeMs = 800;
constexpr uint16_t kPlayerInputMode = 0x8000;
constexpr uint16_t kInputConfirm = 0x20;
constexpr uint16_t kInputCancel = 0x40;
constexpr int kConfirmSound = 1;
constexpr int kRefusedSound = 3;
constexpr int32_t kNobodySelected = kNoMemberSelected;
constexpr int32_t kCannotAct = kMemberCannotAct;

const SjisLiteral kFormationFailed("\x01\x14隊列を組めなかったので退却します。");
const SjisLiteral kVictoryText("戦闘に勝ちました");
const SjisLiteral kRetreatText("退却しました");
const SjisLiteral kDefeatText("全滅しました");

// Empty until RunBattle opens a block or UseBattleData supplies one. RunBattleEventScript does
// nothing while it is empty.
std::optional<BattleData> Data;

uint32_t Phase() {
  return CurrentState.U32(GS::kBattlePhase);
}
void SetPhase(uint32_t phase) {
  CurrentState.SetU32(GS::kBattlePhase, phase);
}

// Draws the scene alone, without windows, panels or cursor, unlike DrawBattleFrames. RunBattle
// uses it before the HUD is up.
void DrawPlainFrames(int n) {
  for (int i = 0; i < n; ++i) {
    StartFrameWait(0);
    RenderScene();
    WaitFrame();
    Present();
  }
}

// No fade is started when the track is already the current one, but PlayBgm is called either way.
// The wait stands before it so that the new track does not start in the middle of a fade.
void SwitchMusic(int32_t track) {
  if (GetBgmNo() != track) FadeOutBgm(-1, kMusicFadeMs);
  WaitBgmFade();
  PlayBgm(track);
}

// The reason has to be stored first, since nothing after the throw is run.
[[noreturn]] void EndBattle(uint32_t reason) {
  CurrentState.SetU32(GS::kEntryReason, reason);
  ThrowControl(kBattleOver);
}

// A battle whose data cannot be used, or whose party cannot form up, goes back to the map as it
// was at the battle start, as after a retreat.
[[noreturn]] void CallOffBattle() {
  CloseAllWindows();
  // The backup goes back before EndBattle writes the entry reason, so the restore cannot overwrite
  // it.
  RestoreStateBackup();
  EndBattle(kAfterRetreat);
}

// Here the battle is already on screen, so unlike CallOffBattle this shows a message, waits for
// the player and wipes the screen before the state is restored. No results are merged.
[[noreturn]] void FailFormation() {
  CloseAllWindows();
  AdvanceChipAnim();
  UpdateCursorShape();
  DrawBattleFrames(2, false);
  MessageWindow.SetPos(120, 238);
  RunMessage(kFormationFailed.bytes());
  MessageWindow.ClearStatus();
  WaitConfirm(true);
  CloseMessage();
  DrawBattleFrames(1, false);
  CloseAllWindows();
  WipeOut(8, 80);
  RestoreStateBackup();
  EndBattle(kAfterRetreat);
}

// Puts the six combat stats back to their values in RamSnapshot, so changes made during the battle
// do not last. HP, MP, status and experience stay as the battle left them. It must run before
// ApplyLevelUps, which writes new values into the same fields, and before MergeBattleResults,
// which copies them to the map state.
void RestorePartyStats() {
  static constexpr size_t kStats[] = {BC::kAttack, BC::kDefence,    BC::kLuck,
                                      BC::kSpeed,  BC::kMagicPower, BC::kMagicDefence};
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (!IsOccupied(BattleChars[s])) continue;
    const int32_t m = CurrentState.I32(GS::PartySlot(s));
    // A party slot holds a member number. A negative or too large one names no record and is
    // skipped.
    if (m < 0 || m >= static_cast<int32_t>(GS::kMemberCount)) continue;
    const BattleChar backup = RamSnapshot.MemberRecord(static_cast<size_t>(m));
    for (size_t f : kStats) BattleChars[s].SetU16(f, backup.U16(f));
  }
}

// The common start of all three ends. An exclusive turn may still be running, so its counter is
// cleared and the palette calls that RunTime makes when the counter runs out are made here
// instead.
void StartEnd() {
  BattleFrameCounter = 0;
  ExclusiveTurnFrames = 0;
  ExclusiveActor = 0;
  FadePaletteRange(16, 192, 16);
  PaletteLevel = 16;
  CurrentState.SetU32(GS::kSystemFlags,
                      CurrentState.U32(GS::kSystemFlags) | SystemFlag::kPaletteChanged);
  HideBattleHud();
  WaitFrame();
}

// Victory and retreat call this after their wipe, so the change of palette comes once the battle
// picture is gone.
void BackToMapPalette() {
  BasePalette = SavedPalette;
  ResetWorkPalette();
}

}  // namespace

void UseBattleData(const BattleData& data) {
  Data = data;
}

uint32_t RunBattleEventScript() {
  if (!Data) return 0;
  // The base is set again for each run, because another script may have used its own base in
  // between.
  SetScriptBase(Data->Block());
  return RunScript(Data->EventScript());
}

void RunBattleEvent() {
  MessageWindow.SetPos(120, 238);
  // The window position is set before the script runs, so a message it opens appears there. Only
  // the result 1 restarts the frame; with any other result, including the 0 returned without data,
  // the frame goes on as it was.
  if (RunBattleEventScript() != 1) return;
  StartFrameWait(10);
  ResetDispWork();
  UpdateCursorShape();
  ResetInputRepeat();
}

// A participant is out once its dead flag is set, whatever its HP. An enemy with 0 HP and no flag
// yet still counts here, so the battle does not end before the flag is set.
void CountLivingActors() {
  PartyCount = 0;
  EnemyCount = 0;
  for (const BattleChar& c : BattleChars) {
    if (!IsOccupied(c) || (c.U16(BC::kBattleFlags) & BattleFlag::kDead) != 0) continue;
    const uint16_t id = c.U16(BC::kIdWord);
    if ((id & BC::kPartySide) != 0 && (id & BC::kDrawnAsMonster) == 0) ++PartyCount;
    if ((id & BC::kEnemySide) != 0) ++EnemyCount;
  }
}

// Goes by HP instead of the dead flag and looks at the enemy slots only. It leaves EnemyCount
// alone, and the two numbers can differ while an enemy is falling.
int32_t CountLivingEnemies() {
  int32_t n = 0;
  for (size_t s = kFirstEnemySlot; s <= kLastEnemySlot; ++s) {
    const BattleChar& c = BattleChars[s];
    if (IsOccupied(c) && (c.U16(BC::kIdWord) & BC::kEnemySide) != 0 && c.U32(BC::kHp) != 0) ++n;
  }
  return n;
}

void RunBattle() {
  SetGameMode(kBattleMode);
  HideMouseCursor();
  // The last battle's data is dropped first, so that a failed load leaves Data empty and the
  // battle is called off instead of running an old script.
  Data.reset();
  ResetBattleDataDamage();
  if (LoadBattleEntry()) Data = OpenBattleData();
  if (!Data) CallOffBattle();
  CurrentState.SetU32(GS::kMusicTrack, Data->Music());
  if (!InitBattle(*Data)) CallOffBattle();

  StartFrameWait(0);
  ScrollCameraTo(BattleOriginX, BattleOriginY, 4);
  DrawPlainFrames(2);
  LoadNormalMagic();
  LoadChipSetList();
  LoadChipBankList();
  SwitchMusic(Data->Music());

  ResetDispWork();
  ShowEnemiesEntering();
  ShowEnemiesAppearMessage();
  BuildBattleCollisionMaps();
  ShowBattleHud();
  // The phase is read here before kStarting overwrites it below. In a scripted battle the party
  // does not form up, so the formation cannot fail.
  if (Phase() != BattlePhase::kScripted && !FormBattleParty()) FailFormation();

  // This first count goes by side alone, without the tests for the fallen and for bodies drawn as
  // monsters. CountLivingActors replaces it at the end of the first frame.
  PartyCount = EnemyCount = 0;
  for (const BattleChar& c : BattleChars) {
    if (!IsOccupied(c)) continue;
    if ((c.U16(BC::kIdWord) & BC::kPartySide) != 0) ++PartyCount;
    if ((c.U16(BC::kIdWord) & BC::kEnemySide) != 0) ++EnemyCount;
  }
  StartBattleActors();
  ResetStatusPanelCache();
  SetPhase(BattlePhase::kStarting);
  // One run of the script under kStarting, before the first frame. The phase is then set to
  // kFighting whatever the script left in it.
  RunBattleEventScript();
  SetPhase(BattlePhase::kFighting);
  ShowMouseCursor();
  ClearActionQueue();
  for (;;) RunBattleFrame();
}

namespace {

void AnimateActors() {
  for (BattleChar& c : BattleChars) {
    if (!IsOccupied(c)) continue;
    // While an action is in progress only the queued actors move on, and the others hold their
    // picture.
    if (ActionInProgress != 0 && (c.U8(BC::kTactics) & BattleTactics::kQueued) == 0) continue;
    AnimateBattleActor(c);
  }
  TintStatusSprites();
}

void RunTime() {
  // A count of 0 means no exclusive turn and is not decremented. A count of 1 drops to 0 here, and
  // the palette calls are made on that one frame.
  if (ExclusiveTurnFrames != 0 && --ExclusiveTurnFrames == 0) {
    FadePaletteRange(16, 192, 16);
    PaletteLevel = 16;
    CurrentState.SetU32(GS::kSystemFlags,
                        CurrentState.U32(GS::kSystemFlags) | SystemFlag::kPaletteChanged);
  }
  UpdateMagicEffects();
  UpdateBattleActors();
  AnimateActors();
}

// The player's turn at the frame: true when time runs.
bool PlayerLetsTimeRun() {
  // The result is a member to command, kNobodySelected or kCannotAct. Without a key, time runs
  // only for kNobodySelected, so the battle stands still while the player is on a member.
  const int32_t selected = SelectBattleMember();
  uint16_t edge = InputEdge;
  if ((CurrentState.U32(GS::kEngineSwitches) & EngineSwitch::kBattleCancelIgnored) != 0) {
    // Only the local copy loses the cancel bit; InputEdge itself is unchanged.
    edge = static_cast<uint16_t>(edge & ~kInputCancel);
  }
  // Cancel is tested first, so pressing both keys in one frame opens the system menu.
  if ((edge & kInputCancel) != 0) {
    BattleSystemMenu();
    return false;
  }
  if ((edge & kInputConfirm) != 0) {
    if (selected == kNobodySelected) return true;
    if (selected == kCannotAct) {
      PlaySE(kRefusedSound, true, false, 0);
      return false;
    }
    PlaySE(kConfirmSound, true, false, 0);
    CommandPartyMember(selected);
    return false;
  }
  return selected == kNobodySelected;
}

}  // namespace

void RunBattleFrame() {
  PollInput(kPlayerInputMode, CurrentState.Bytes() + GS::Actor(0), nullptr);
  PollFrameSkipKeys();
  RunBattleEvent();
  RouteSearchToken = 1;
  // An action in progress takes the place of the player's turn: no member is selected, no menu
  // opens, and because RunTime is not called the exclusive turn does not count down.
  if (ActionInProgress != 0) {
    UpdateMagicEffects();
    UpdateQueuedActors();
    AnimateActors();
  } else if (PlayerLetsTimeRun()) {
    RunTime();
  }
  UpdateBattleHud();
  UpdatePartyStatus();
  FrameStep(0);
  // The count follows FrameStep, so the frame with the last blow is drawn before an end begins.
  CountLivingActors();
  // LoseBattle does not return, so when both sides are gone in the same frame the battle is lost.
  if (PartyCount == 0) LoseBattle();
  if (EnemyCount == 0) WinBattle();
}

namespace {

constexpr int32_t kClosingMagic = 186;
// One offset for each of the records 6 to 11, indexed by r - 6 in PlaceClosingParts.
constexpr int32_t kClosingX[] = {31, 48, 40, 38, 45, 33};
constexpr int32_t kClosingY[] = {69, 74, 66, 70, 73, 71};
constexpr uint32_t kClosingAttribute = 0x1000;
constexpr uint32_t kClosingSwitch = 0x01;

// Follows the chain of linked parts behind each of the records 6 to 11 and stacks the whole chain
// on one point. The leading record itself is not moved. With an origin x of 100, the parts of
// record 6 get (100 + 31) * 16 = 2096, and their z values are 0, 128, 256 and so on.
void PlaceClosingParts() {
  const int32_t origin_x = CurrentState.I32(GS::kOriginX);
  const int32_t origin_y = CurrentState.I32(GS::kOriginY);
  for (uint32_t r = 6; r <= 11; ++r) {
    int32_t part = ActorField(r, GS::kActorNextLinked);
    // A link outside the actor slots ends the chain. The limit of 128 steps stops a chain that
    // leads back into itself.
    for (int32_t k = 0; part >= 0 && part < static_cast<int32_t>(GS::kActorSlots) && k < 128; ++k) {
      const auto p = static_cast<uint32_t>(part);
      SetActorField(p, GS::kActorDrawVariant, 0);
      SetActorField(p, GS::kActorFlags, ActorField(p, GS::kActorFlags) | kClosingAttribute);
      // The sum is made in 64 bits, so a large origin does not overflow before or during the
      // scaling by 16.
      SetActorField(p, GS::kActorFineX, (int64_t{origin_x} + kClosingX[r - 6]) * 16);
      SetActorField(p, GS::kActorFineY, (int64_t{origin_y} + kClosingY[r - 6]) * 16);
      SetActorField(p, GS::kActorFineZ, 128 * k);
      part = ActorField(p, GS::kActorNextLinked);
    }
  }
}

void SetSwitch(uint32_t bit, bool on) {
  const uint32_t v = CurrentState.U32(GS::kEngineSwitches);
  CurrentState.SetU32(GS::kEngineSwitches, on ? v | bit : v & ~bit);
}

// The closing effect counts its frames only while it is drawn (it waits for its snapshot of the
// view), and the renderer may leave it out (a hidden field, a modal window, no battle renderer):
// the frames are bounded, and past the bound the effects still running are ended, so the battle
// ends all the same. The effect takes 451 counted frames and a few drawn ones.
constexpr int32_t kClosingFrameLimit = 1024;

void EndClosingEffect() {
  std::fprintf(stderr,
               "zr3: the closing effect did not end within %d frames; the battle ends without "
               "it\n",
               static_cast<int>(kClosingFrameLimit));
  for (MagicEffectTask& task : MagicEffectTaskPool) {
    if ((task.flags & kTaskFree) == 0) EndMagicEffect(task);
  }
  ClearActionQueue();
  SetOverlayOnly(false);
}

// A reduced battle frame: no event script, no player's turn and no living counts, so no second end
// can start while the effect runs. Frames 0 to 1023 are run in full, and the check at 1024 gives
// up.
void ShowClosingEffect() {
  for (int32_t frame = 0; ActionInProgress != 0; ++frame) {
    if (frame == kClosingFrameLimit) return EndClosingEffect();
    PollInput(kPlayerInputMode, CurrentState.Bytes() + GS::Actor(0), nullptr);
    PollFrameSkipKeys();
    UpdateMagicEffects();
    FrameStep(0);
  }
}

// The closing variant: no rewards, the poison cured, and slot 6's closing cast shown to its end.
void CloseWithoutRewards() {
  RestorePartyStats();
  CloseAllWindows();
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    BattleChar& c = BattleChars[s];
    // MergeBattleResults carries over the poison bit and no other status, so with this the party
    // leaves without any.
    if (IsOccupied(c)) c.SetU32(BC::kStatus, c.U32(BC::kStatus) & ~BattleStatus::kPoison);
  }
  SetSwitch(kClosingSwitch, true);
  PlaceClosingParts();
  DrawBattleFrames(2, true);
  BattleChar& caster = BattleChars[kFirstEnemySlot];
  caster.SetU16(BC::kMove, kClosingMagic);
  // The cast can fail. Then nothing is queued, the effect is not waited for, and the battle still
  // closes through the lines below.
  if (CastMagic(caster, caster.U16(BC::kTarget), kClosingMagic, false)) {
    QueueActorAction(caster);
    ShowClosingEffect();
  }
  SetSwitch(kClosingSwitch, false);
  CloseAllWindows();
  WipeOut(24, 80);
}

// The order matters: the stats are restored before a level-up writes new ones, and experience is
// given before the levels are checked against it. All of it must come before WinBattle merges,
// since later changes to BattleChars would not reach the map state.
void GiveRewards() {
  DrawBattleFrames(2, true);
  OpenBattleMessage(240, 128, 16, 1, PackedText(kVictoryText), true);
  WaitBattleMessageKey();
  CloseAutoWindows();
  RestorePartyStats();
  DistributeExperience();
  ApplyLevelUps();
  GiveBattleLoot();
  CountDefeatedMonsters();
  CloseAutoWindows();
  DrawBattleFrames(2, true);
  CloseAllWindows();
  WipeOut(8, 80);
}

}  // namespace

void WinBattle() {
  StartEnd();
  CurrentState.SetU32(GS::kMusicTrack, kVictoryMusic);
  SetPhase(BattlePhase::kWon);
  RunBattleEventScript();
  // The track is read back from the state, so the script run under kWon can replace the victory
  // music.
  SwitchMusic(CurrentState.I32(GS::kMusicTrack));
  CurrentState.SetU32(GS::kSwayPhase, 0);
  // The same script run can also change the phase to kClosing, which selects the end without
  // rewards.
  if (Phase() == BattlePhase::kClosing) {
    CloseWithoutRewards();
  } else {
    GiveRewards();
  }
  BackToMapPalette();
  MergeBattleResults();
  // Set after the merge, which rebuilds CurrentState from the snapshot and would drop a flag
  // outside the ranges it carries over. A VictoryFlag of 0 means there is none to set.
  if (VictoryFlag != 0) SetFlag(VictoryFlag);
  SetPhase(BattlePhase::kAfterVictory);
  RunBattleEventScript();
  EndBattle(kAfterVictory);
}

// There are no rewards, but the results are merged as after a victory, so lost HP and used items
// stay that way.
void RetreatBattle() {
  StartEnd();
  CurrentState.SetU32(GS::kMusicTrack, kRetreatMusic);
  SetPhase(BattlePhase::kRetreating);
  RunBattleEventScript();
  SwitchMusic(CurrentState.I32(GS::kMusicTrack));
  DrawBattleFrames(2, false);
  OpenBattleMessage(256, 128, 12, 1, PackedText(kRetreatText), true);
  WaitBattleMessageKey();
  CloseAutoWindows();
  RestorePartyStats();
  DrawBattleFrames(2, true);
  Present();
  CloseAllWindows();
  WipeOut(8, 80);
  BackToMapPalette();
  MergeBattleResults();
  SetPhase(BattlePhase::kAfterRetreat);
  RunBattleEventScript();
  // The reason is stored ahead of EndBattle because WriteSuspendData comes first.
  CurrentState.SetU32(GS::kEntryReason, kAfterRetreat);
  const uint32_t flags = CurrentState.U32(GS::kSystemFlags);
  // The camera flag is cleared only while the suspend data is written. The saved flags are put
  // back right after it.
  CurrentState.SetU32(GS::kSystemFlags, flags & ~SystemFlag::kCameraFixed);
  WriteSuspendData(true);  // a failure is reported there
  CurrentState.SetU32(GS::kSystemFlags, flags);
  EndBattle(kAfterRetreat);
}

// Neither the event script nor the merge runs here, as the game goes back to the title.
void LoseBattle() {
  StartEnd();
  CloseAutoWindows();
  HideMouseCursor();
  FadeOutBgm(-1, kMusicFadeMs);
  StartTimerC(180);
  RestorePartyStats();
  DrawBattleFrames(2, true);
  // The fade began above and is only waited for here, so the frames in between are drawn while the
  // music dies away.
  WaitBgmFade();
  PlayBgm(kDefeatMusic);
  CloseAllWindows();
  ResetDispWork();
  TransitionWithWindows();
  RestoreMouseCursor(1);
  OpenBattleMessage(256, 128, 12, 1, PackedText(kDefeatText), true);
  WaitBattleMessageKey();
  DeleteSuspendData();
  ThrowControl(kReturnToTitle);
}

}  // namespace zr3
