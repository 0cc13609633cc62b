// The scripted effects of particular opponents: the arrival of the enemies from above (78), the
// formation shuffle (79), the shock wave (166), the element 5 column (167), the triple attack
// with battle slots 8 and 9 (168), the aura that lives as long as its caster channels (169) and
// the joint revival of battle slots 8 and 9 (170). The fixed slots that hold nobody are left out.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/actors/action_queue.h"
#include "battle/actors/actor_animation.h"
#include "battle/combat/enemy_panels.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/element_spell_steps.h"
#include "battle/magic/routines/magic_routines.h"
#include "battle/ui/battle_hud.h"
#include "rules/curve_paths.h"
#include "rules/magic_table.h"

namespace zr3 {

using namespace spell;

namespace {

constexpr int32_t kSetBank = 487;
constexpr int32_t kShownPart = 0x440;
constexpr int32_t kHiddenPart = 0x442;
constexpr int32_t kDrawVariant = 0x40;
constexpr int32_t kBodyHideBits = kSpriteHidden | 0x20;
constexpr size_t kFirstEnemy = 6;
constexpr size_t kArrivals = 5;
constexpr size_t kPartnerA = 8;
constexpr size_t kPartnerB = 9;

bool InUse(const BattleChar& who) {
  return (who.U16(BattleChar::kIdWord) & BattleChar::kAbsent) == 0 && BodyOf(who) != kNoSprite;
}

// Gives a copied part the shared bank and the effect's own patterns in place of those it took from
// the body. kNoSprite is passed over, so callers can hand in the result of TakePartCopy unchecked.
void SetPartSet(int32_t part, int32_t patterns, int32_t attributes) {
  if (part == kNoSprite) return;
  Put(part, F::kChipBank, kSetBank);
  Put(part, F::kPatternBase, patterns);
  Put(part, F::kAttributes, attributes);
}

// The opponents these effects strike: the caster's opponents that still have HP.
bool StandingOpponent(const BattleChar& caster, const BattleChar& who) {
  return Opposes(caster, who) && HasHp(who);
}

MagicEffectTask* TakeTaskFor(BattleChar& caster) {
  return BodyOf(caster) == kNoSprite ? nullptr : TakeMagicTask();
}

}  // namespace

bool StartMagic078(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  return true;
}

// After the sound the effect waits until update 100, which shows the enemies. They step their
// animation from 101 to 199 while the palette tint changes, and 201 ends the effect.
void UpdateMagic078(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (n == 1) EffectSE(160);
  for (size_t i = 0; i < kArrivals; ++i) {
    BattleChar& who = BattleChars[kFirstEnemy + i];
    if (!InUse(who)) continue;
    if (n == 100) ClearBits(BodyOf(who), kBodyHideBits);
    if (n > 100 && n < 200) StepUnitAnim(who);
  }
  if (n > 100) {
    // The factor falls by 0.025 an update: 0.975 at n = 101, 0 at n = 140, and negative from there
    // on.
    TintPaletteRange(16, 192, (140 - n) * 0.025, kWhite);
    RequestUpload();
  }
  if (n > 200) EndMagicEffect(task);
}

namespace {

constexpr size_t kShuffled = 5;  // slots 6 to 10, paths in work1 to work5
constexpr size_t kFlashed = 6;   // slots 6 to 11
constexpr int32_t kFlashOn = 64;

// A cell relative to the body's map block.
struct BlockCell {
  int32_t x, y;
};

// A block is 160 cells wide and 138 high: in block (1, 2) the cell (134, 70) becomes (160 + 134,
// 276 + 70) = (294, 346).
BlockCell OnMap(int32_t body, BlockCell c) {
  return {Get(body, GameState::kActorBlockX) * 160 + c.x,
          Get(body, GameState::kActorBlockY) * 138 + c.y};
}

void FlashShuffled(int32_t colour) {
  for (size_t i = 0; i < kFlashed; ++i) {
    BattleChar& who = BattleChars[kFirstEnemy + i];
    if (InUse(who)) who.SetU16(BattleChar::kFlashColour, static_cast<uint16_t>(colour));
  }
}

// Each enemy standing exactly on its ring cell gets a path through its control cell to the next
// ring cell; the others keep -1 and stay.
void LayShufflePaths(MagicEffectTask& task) {
  static constexpr BlockCell kRing[] = {{134, 70}, {130, 72}, {126, 70}, {128, 67}, {132, 67}};
  static constexpr BlockCell kControl[] = {{139, 77}, {121, 77}, {118, 63}, {130, 56}, {141, 63}};
  for (size_t i = 0; i < kShuffled; ++i) {
    int32_t& path = task.work[i + 1];
    // Set before the tests, so that an enemy left out for whatever reason carries -1, the mark by
    // which MoveShuffled and EndShuffle pass it over.
    path = -1;
    const BattleChar& who = BattleChars[kFirstEnemy + i];
    if (!InUse(who)) continue;
    const int32_t body = BodyOf(who);
    const BlockCell ring = OnMap(body, kRing[i]);
    if (Get(body, F::kCellX) != ring.x || Get(body, F::kCellY) != ring.y) continue;
    path = AllocSplineWork();
    if (path < 0) continue;
    const BlockCell via = OnMap(body, kControl[i]);
    // The index wraps, so the fifth enemy heads for the first ring cell. Five enemies that all
    // stand on the ring thus change places without two ending on one cell.
    const BlockCell to = OnMap(body, kRing[(i + 1) % kShuffled]);
    const double xs[] = {static_cast<double>(Get(body, F::kFineX)), via.x * 16.0, to.x * 16.0};
    const double ys[] = {static_cast<double>(Get(body, F::kFineY)), via.y * 16.0, to.y * 16.0};
    SetSplinePoints(path, xs, ys, 3);
  }
}

void MoveShuffled(MagicEffectTask& task, double t) {
  for (size_t i = 0; i < kShuffled; ++i) {
    const int32_t path = task.work[i + 1];
    const BattleChar& who = BattleChars[kFirstEnemy + i];
    if (path >= 0 && InUse(who)) MovePartAlongPath(BodyOf(who), path, t);
  }
}

void KnockPartyAside() {
  for (size_t slot = 0; slot < kPartyBattleSlots; ++slot) {
    BattleChar& who = BattleChars[slot];
    // The order of the tests matters: knock_back is called just for members who are present and
    // have HP, and a false result leaves the member's state alone.
    if (!InUse(who) || !HasHp(who) || !MagicHooks.knock_back(who, 6)) continue;
    MagicHooks.push_actor_state(who, 11);
    who.SetU16(BattleChar::kBattleFlags,
               who.U16(BattleChar::kBattleFlags) | BattleFlag::kKnockedBack);
    who.SetU16(BattleChar::kStateFrame, 2);
    who.SetU16(BattleChar::kWait, 2);
  }
  EffectSE(19);
}

void EndShuffle(MagicEffectTask& task) {
  for (size_t slot = 0; slot < kPartyBattleSlots; ++slot) {
    if (InUse(BattleChars[slot])) ClearBits(BodyOf(BattleChars[slot]), 0x20);
  }
  // Puts the movers exactly on the ends of their paths. It has to come before the paths are freed,
  // since it reads them.
  MoveShuffled(task, 1.0);
  for (size_t i = 0; i < kShuffled; ++i) {
    if (task.work[i + 1] >= 0) FreeSplineWork(task.work[i + 1]);
  }
  for (size_t i = 0; i < kFlashed; ++i) {
    const BattleChar& who = BattleChars[kFirstEnemy + i];
    if (InUse(who)) ClearBits(BodyOf(who), 0x20);
  }
  FlashShuffled(0);
  EndMagicEffect(task);
}

}  // namespace

// Updates 1 to 79 flash the enemies, 80 lays the paths, 81 to 100 move along them from t = 0.05 to
// 1, 100 also knocks the party aside, and 101 cleans up.
void UpdateMagic079(MagicEffectTask& task) {
  static constexpr int32_t kBlink[] = {1, 1, 1, 0, 1, 0, 0, 1};
  const int32_t n = ++task.frame;
  if (n < 80) FlashShuffled(kBlink[n % 8] == 1 ? kFlashOn : 0);
  if (n == 80) {
    FlashShuffled(0);
    LayShufflePaths(task);
    EffectSE(51);
  }
  if (n == 100) KnockPartyAside();
  if (n > 80 && n <= 100) MoveShuffled(task, (n - 80) * 0.05);
  if (n > 100) EndShuffle(task);
}

bool StartMagic166(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

// The frame is counted at the end, so f starts at 0: the caster's pose changes up to 15, the parts
// are taken at 16, the blow falls at 40, the parts are freed at 120, and the effect ends at 137.
void UpdateMagic166(MagicEffectTask& task) {
  const int32_t f = task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  const int32_t body = BodyOf(caster);
  if (f == 1) EffectSE(123);
  if (f == 40) {
    for (BattleChar& who : BattleChars) {
      if (!StandingOpponent(caster, who)) continue;
      const int32_t other = BodyOf(who);
      // The wave strikes a strip under the caster: less than 48 fine units to either side, from 16
      // above it downward without a limit. With the caster at (800, 480), x = 847 is hit and 848
      // is not; y = 464 is hit and 463 is not.
      if (std::abs(Get(other, F::kFineX) - Get(body, F::kFineX)) >= 48) continue;
      if (Get(other, F::kFineY) < Get(body, F::kFineY) - 16) continue;
      if (MagicHooks.is_immune(who, 6)) continue;
      MagicHooks.magic_damage(caster, who, 6, TaskPower(task), true);
    }
  }
  if (f < 16) {
    SetPose(body, 4 + f / 4);
  } else if (f == 16) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t part = TakePartCopy(body);
      task.work[static_cast<size_t>(k) + 1] = part;
      SetPartSet(part, k == 0 ? 1148 : 1164, kShownPart);
      Put(part, F::kW50, 0);
      Put(part, F::kW24, 0);
      // The first part stands at the caster, the other two 128 and 256 fine units, eight and
      // sixteen cells, further down.
      Put(part, F::kFineY, Get(part, F::kFineY) + 128 * k);
    }
  }
  for (size_t k = 1; k <= 3; ++k) {
    const int32_t part = task.work[k];
    // The earliest write is at f = 17, after the parts were taken at 16, so the entries are not
    // used before they are filled. The parts open through frames 0 to 8, loop through 12 to 15 and
    // close from 8 to 0.
    if (f >= 17 && f <= 33) Put(part, F::kFrame, (f - 16) / 2);
    if (f >= 34 && f <= 102) Put(part, F::kFrame, 12 + (f / 2) % 4);
    if (f >= 103 && f <= 119) Put(part, F::kFrame, (120 - f) / 2);
  }
  if (f == 120) FreeParts(task, 3);
  if (f >= 121 && f <= 135) SetPose(body, 0);
  if (f < 137) {
    ++task.frame;
  } else if (f == 137) {
    EndMagicEffect(task);
  }
}

bool StartMagic167(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  const int32_t aim = BodyOfTask(target);
  if (aim == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  PlaceColumn(*task, aim, kShownPart);
  for (size_t k = 1; k <= 4; ++k) SetPartSet(task->work[k], 1180, kShownPart);
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

void UpdateMagic167(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.caster == nullptr || task.target == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  Put(BodyOf(caster), F::kFrame, 40 + (n / 2) % 3);
  if (n == 1) EffectSE(108);
  if (n < 121) {
    // The blow falls once, at update 100. Immunity spares the target this damage, while the column
    // and the flash go on to update 120.
    if (n == 100 && !MagicHooks.is_immune(*task.target, 5)) {
      MagicHooks.magic_damage(caster, *task.target, 5, TaskPower(task), true);
    }
    for (size_t k = 1; k <= 4; ++k) Put(task.work[k], F::kFrame, (n / 2) % 4);
    HitFlash(*task.target);
    return;
  }
  FreeParts(task, 4);
  EndMagicEffect(task);
  MagicBounce(task, 5);
}

bool StartMagic168(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  for (size_t i = 1; i < task->work.size(); ++i) task->work[i] = kNoSprite;
  size_t entry = 1;
  // Images go to opponents who are present, with or without HP, until the list is full. One left
  // without an image can still be hit, as the blow at f = 100 goes through BattleChars and not
  // through this list.
  for (size_t slot = 0; slot < kBattleSlots && entry <= kTaskListEntries; ++slot) {
    BattleChar& who = BattleChars[slot];
    if (!InUse(who) || !InSideMask(who, GetOpponentMask(caster))) continue;
    const int32_t part = TakePartCopy(BodyOf(who));
    task->work[entry++] = part;
    SetPartSet(part, 1184, kHiddenPart);
    Put(part, F::kW34, static_cast<int32_t>(slot));
  }
  StartMagicTask(*task, magic, &caster, nullptr, kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

// The partners' way back after the attack: the path index in their linked part's w34, its
// step in the part's w24.
void LayPartnerPath(const BattleChar& caster, const BattleChar& partner) {
  const int32_t body = BodyOf(partner);
  const int32_t linked = Get(body, F::kW34);
  if (!HasPart(linked)) return;
  const int32_t path = AllocSplineWork();
  // Stored even when no path could be had, because the negative index is what FollowPartnerPath
  // tests before it moves the body.
  Put(linked, F::kW34, path);
  Put(linked, F::kW24, 0);
  if (path < 0) return;
  const int32_t middle = BodyOf(caster);
  // The path runs from where the partner is now, through the caster's position, to the partner's
  // own cell.
  const double xs[] = {static_cast<double>(Get(body, F::kFineX)),
                       static_cast<double>(Get(middle, F::kFineX)), Get(body, F::kCellX) * 16.0};
  const double ys[] = {static_cast<double>(Get(body, F::kFineY)),
                       static_cast<double>(Get(middle, F::kFineY)), Get(body, F::kCellY) * 16.0};
  SetSplinePoints(path, xs, ys, 3);
}

void FollowPartnerPath(const BattleChar& partner) {
  const int32_t body = BodyOf(partner);
  const int32_t linked = Get(body, F::kW34);
  if (!HasPart(linked)) return;
  const int32_t path = Get(linked, F::kW34);
  if (path < 0) return;
  const int32_t k = Get(linked, F::kW24);
  Put(linked, F::kW24, k + 1);
  // Steps 0 to 19 cover t = 0 to 0.95; the next call sets t = 1 exactly and frees the path. The
  // index is then overwritten, so the calls that still come up to f = 200 neither use it nor free
  // it again.
  if (k < 20) {
    MoveBodyAlongPath(body, path, k * 0.05);
    return;
  }
  MoveBodyAlongPath(body, path, 1.0);
  FreeSplineWork(path);
  Put(linked, F::kW34, kNoSprite);
}

void ReleasePartner(BattleChar& partner) {
  const int32_t body = BodyOf(partner);
  partner.SetU16(BattleChar::kBattleFlags, partner.U16(BattleChar::kBattleFlags) & ~0x9921);
  ClearBits(body, 0x0822);
  partner.SetU16(BattleChar::kControl, partner.U16(BattleChar::kControl) & ~5);
  SetActorState(partner, 2);
  ResetSpriteFrame(partner);
  // The linked part carries the path index and its step, so it may go only now, at f = 201, after
  // the last FollowPartnerPath at 200.
  FreeSpriteChain(Get(body, F::kW34));
  partner.SetU16(BattleChar::kWait, 60);
}

}  // namespace

void UpdateMagic168(MagicEffectTask& task) {
  const int32_t f = task.frame;
  if (task.caster == nullptr) return EndMagicEffect(task);
  BattleChar& caster = *task.caster;
  BattleChar* partners[] = {&BattleChars[kPartnerA], &BattleChars[kPartnerB]};
  if (f < 40 || f > 160) {
    // The tint builds up from 0 at f = 0 to 0.975 at f = 39 and fades from 0.975 at f = 161 to 0
    // at f = 200. Between the two the palette is left as it is, so the last tint stays.
    const double factor = f < 40 ? f * 0.025 : (200 - f) * 0.025;
    TintPaletteRangeEx(16, 192, factor, Rgb(18, 80, 95), Rgb(0, 0, 10));
    RequestUpload();
  }
  Put(BodyOf(caster), F::kFrame, 40 + (f / 2) % 3);
  for (size_t i = 0; i < 2; ++i) {
    if (InUse(*partners[i]))
      Put(BodyOf(*partners[i]), F::kFrame, 48 + 4 * static_cast<int32_t>(i) + (f / 2) % 3);
  }
  if (f == 0) EffectSE(127);
  if (f == 100) {
    bool any = false;
    for (BattleChar& who : BattleChars) {
      if (!StandingOpponent(caster, who) || MagicHooks.is_immune(who, 6)) continue;
      MagicHooks.magic_damage(caster, who, 6, TaskPower(task), false);
      any = true;
    }
    if (any) EffectSE(46);
  }
  for (size_t k = 1; k <= kTaskListEntries; ++k) {
    const int32_t part = task.work[k];
    if (!HasPart(part)) continue;
    Put(part, F::kFrame, (f / 4) % 2);
    ClearBits(part, kDrawVariant);
    Put(part, F::kW24, f <= 16 ? f : f <= 164 ? 16 : 180 - f);
    Put(part, F::kTint, f >= 17 && f <= 164 && f % 4 == 0 ? 2 : 255);
  }
  for (BattleChar* partner : partners) {
    if (!InUse(*partner)) continue;
    // The way back is laid at 170, followed from 171 to 200 and closed by the release at 201; the
    // phases depend on this order.
    if (f == 170) LayPartnerPath(caster, *partner);
    if (f >= 171 && f <= 200) FollowPartnerPath(*partner);
    if (f > 200) ReleasePartner(*partner);
  }
  if (f > 200) {
    for (size_t k = 1; k <= kTaskListEntries; ++k) ReleasePart(task.work[k]);
    EndMagicEffect(task);
  }
  ++task.frame;
}

bool StartMagic169(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeTaskFor(caster);
  if (task == nullptr) return false;
  const int32_t part = TakePartCopy(BodyOf(caster));
  SetPartSet(part, 1188, kShownPart);
  Put(part, F::kW50, 0);
  Put(part, F::kW24, 6);
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  task->work[1] = part;
  return true;
}

namespace {

constexpr uint8_t kChannelState = 28;
constexpr uint8_t kReleaseState = 32;

// The part's countdown; true when it ran out and the frame stepped on.
bool CountDown(int32_t part) {
  // Holds the frame while the count lasts, then reloads the count with 5 and steps on. The 6 set
  // by StartMagic169 gives the first frame six calls, the later ones five.
  const int32_t left = Get(part, F::kW24) - 1;
  if (left > 0) {
    Put(part, F::kW24, left);
    return false;
  }
  Put(part, F::kW24, 5);
  Put(part, F::kFrame, Get(part, F::kFrame) + 1);
  return true;
}

}  // namespace

// The effect has no time limit and goes by the caster's state: 28 keeps the aura looping, 32 lets
// it play out, and another state or a missing caster ends it at once.
void UpdateMagic169(MagicEffectTask& task) {
  ++task.frame;
  int32_t& part = task.work[1];
  const uint8_t state = task.caster == nullptr ? 0 : task.caster->U8(BattleChar::kState);
  if (state == kChannelState) {
    if (part == kNoSprite) return;
    if (ActionInProgress != 0) {
      SetBits(part, kSpriteHidden);
    } else {
      ClearBits(part, kSpriteHidden);
    }
    // Frames 0 to 8 play through once, then 5 to 8 repeat, a round of 20 updates. The count goes
    // on while the part is hidden.
    if (CountDown(part) && Get(part, F::kFrame) > 8) Put(part, F::kFrame, 5);
    return;
  }
  if (part == kNoSprite || state != kReleaseState) {
    ReleasePart(part);
    task.flags = kTaskFree;
    return;
  }
  CountDown(part);
  // Once released the aura no longer loops: the frames run on past 8, and the part is freed after
  // frame 13.
  if (Get(part, F::kFrame) > 13) {
    ReleasePart(part);
    task.flags = kTaskFree;
  }
}

bool StartMagic170(BattleChar& caster_arg, int32_t target_slot, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  size_t entry = 1;
  for (size_t slot : {kPartnerA, kPartnerB}) {
    const BattleChar& partner = BattleChars[slot];
    // An absent partner still uses up its entry, so entry 1 belongs to slot 8 and entry 2 to slot
    // 9; PlayRevival passes over kNoSprite.
    const int32_t part = InUse(partner) ? TakePartCopy(BodyOf(partner)) : kNoSprite;
    task->work[entry++] = part;
    Put(part, F::kAttributes, kHiddenPart);
    Put(part, F::kW50, 6);
  }
  StartMagicTask(*task, magic, &caster, TargetEntry(target_slot), kNoSprite);
  MagicHooks.load_effect_sprite(magic);
  return true;
}

namespace {

// The revival picture's 32 steps: its frame and how many updates it stays.
int32_t RevivalFrame(int32_t step) {
  static constexpr int32_t kFirst[] = {0, 1, 2, 3, 4, 5, 4, 5, 4, 6, 7, 6, 7, 6};
  return step < 14 ? kFirst[step] : step - 6;
}
int32_t RevivalHold(int32_t step) {
  // Ten steps of 10 updates and twenty-two of 6 make 232 updates, counted from step 0, so the
  // picture is through before UpdateMagic170 ends at 240.
  return step >= 4 && step <= 13 ? 10 : 6;
}

// Shown every update; when its countdown runs out the next step, and after the last one the
// part is released.
void PlayRevival(int32_t& part) {
  constexpr int32_t kSteps = 32;
  if (part == kNoSprite) return;
  ClearBits(part, kSpriteHidden);
  const int32_t left = Get(part, F::kW50) - 1;
  Put(part, F::kW50, left);
  if (left > 0) return;
  const int32_t step = Get(part, F::kW24) + 1;
  Put(part, F::kW24, step);
  if (step < 0 || step >= kSteps) return ReleasePart(part);
  Put(part, F::kFrame, RevivalFrame(step));
  Put(part, F::kW50, RevivalHold(step));
}

void Revive(const MagicEffectTask& task, BattleChar& who) {
  constexpr uint16_t kDown = BattleFlag::kDying | BattleFlag::kDead;
  const int32_t body = BodyOf(who);
  const int32_t power = task.caster == nullptr ? 0 : GetMagicPower(task.magic_id, *task.caster);
  const uint32_t hp = who.U32(BattleChar::kHp);
  // The comparison comes first because HP is unsigned: HP above the maximum would otherwise wrap
  // to a huge room. With 0 of 500 HP a power of 800 applies 500.
  const uint32_t room = who.U32(BattleChar::kMaxHp) > hp ? who.U32(BattleChar::kMaxHp) - hp : 0;
  const uint32_t applied = std::min(static_cast<uint32_t>(std::max(power, 0)), room);
  who.SetU32(BattleChar::kHp, hp + applied);
  ShowHealNumber(who, static_cast<int32_t>(applied));
  const uint32_t mp = who.U32(BattleChar::kMp);
  // MP rises by the HP really restored, not by the power, so a partner with full HP gains none. MP
  // already above the maximum is kept: with a maximum of 100 and 50 applied, 90 becomes 100 and
  // 120 stays 120.
  who.SetU32(BattleChar::kMp, std::min(mp + applied, std::max(mp, who.U32(BattleChar::kMaxMp))));
  const uint16_t flags = who.U16(BattleChar::kBattleFlags);
  // A partner still standing gets just the points. One that was dying or dead also loses its
  // status and those two flags and is set back into state 2.
  if ((flags & kDown) != 0) {
    who.SetU32(BattleChar::kStatus, 0);
    who.SetU16(BattleChar::kBattleFlags, flags & ~kDown);
    ClearBits(body, 0x20);
    who.SetU16(BattleChar::kControl, who.U16(BattleChar::kControl) | 7);
    Put(body, F::kFrame, 3);
    ResetSpriteFrame(who);
    SetActorState(who, 2);
  }
  RefreshEnemyPanel(who, false);
}

}  // namespace

void UpdateMagic170(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  PlayRevival(task.work[1]);
  PlayRevival(task.work[2]);
  if (n == 106) {
    EffectSE(12);
    for (size_t slot : {kPartnerA, kPartnerB}) {
      if (InUse(BattleChars[slot])) Revive(task, BattleChars[slot]);
    }
  }
  if (n >= 240) {
    FreeSpriteChain(task.work[1]);
    FreeSpriteChain(task.work[2]);
    EndMagicEffect(task);
  }
}

}  // namespace zr3
