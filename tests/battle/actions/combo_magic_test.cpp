/*
 * Checks how two casters aiming at one target with fitting magic merge into a combination, and how
 * the pair then counts down, casts and breaks up. The caster who arrives last looks for a partner
 * among those already casting. From then on both are in kComboCasting with the combined number in
 * kMove, and each holds the other's slot in kPartner. The joint cast needs a living target and a
 * partner still on the same move.
 */
#include "battle/actions/combo_magic.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/actions/cast_states.h"
#include "battle/actors/actor_states.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using ComboMagicTest = ActionWorld;

BattleChar& CastingAt(BattleChar& a, uint8_t state, int32_t move, int32_t target) {
  a.SetU16(BattleChar::kMove, static_cast<uint16_t>(move));
  a.SetU16(BattleChar::kTarget, static_cast<uint16_t>(target));
  a.SetU16(BattleChar::kControl, BattleControl::kActsAlone);
  SetActorState(a, state);
  return a;
}

TEST_F(ComboMagicTest, TheTableOfCombinations) {
  struct Case {
    int32_t a, b, combo;
  };
  // The order of the two makes no difference, and the same magic twice gives nothing. 0 stands for
  // no combination: 1 and 13 each have partners in the table, but not one another.
  const Case cases[] = {{1, 5, 61},  {5, 1, 61},  {1, 1, 0},   {1, 13, 0},   {1, 21, 65},
                        {21, 1, 65}, {5, 13, 67}, {9, 13, 70}, {13, 21, 74}, {21, 21, 0},
                        {17, 21, 0}, {2, 5, 0},   {25, 1, 0},  {0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ComboMagicOf(c.a, c.b), c.combo) << c.a << " " << c.b;
}

TEST_F(ComboMagicTest, TheSecondToReachTheCastingStateStartsTheCombinationForBoth) {
  Enemy(6, {12, 5});
  BattleChar& first = CastingAt(Member(1, {5, 7}), ActorState::kCasting, 5, 6);
  BattleChar& second = CastingAt(Member(0, {5, 5}), ActorState::kPrepareMagic, 1, 6);
  SetFrame(second, 4 * 3 + 1);
  StepPrepareMagic(second);
  for (BattleChar* c : {&first, &second}) {
    EXPECT_EQ(c->U8(BattleChar::kState), ActorState::kComboCasting);
    EXPECT_EQ(c->U16(BattleChar::kMove), 61);
    // Both begin the joint wait from 0, whatever the first caster had already counted on its own
    // spell.
    EXPECT_EQ(c->U16(BattleChar::kStateFrame), 0);
  }
  EXPECT_EQ(first.U32(BattleChar::kPartner), 0u);
  EXPECT_EQ(second.U32(BattleChar::kPartner), 1u);
  EXPECT_EQ(Frame(second), 56 + 2);  // turned right to its target, in the casting pose
  EXPECT_EQ(Log().sounds, (std::vector<int32_t>{27}));
}

TEST_F(ComboMagicTest, TheSearchStopsAtTheFirstCasterOfAnotherMagic) {
  for (const bool exchanged : {false, true}) {
    ClearSlots();
    Enemy(6, {12, 5});
    CastingAt(Member(1, {5, 7}), ActorState::kCasting, exchanged ? 5 : 10, 6);
    CastingAt(Member(2, {5, 9}), ActorState::kCasting, exchanged ? 10 : 5, 6);
    BattleChar& a = CastingAt(Member(0, {5, 5}), ActorState::kPrepareMagic, 1, 6);
    // Slots are searched upwards. With 10 in slot 1 the search ends there and the fitting 5 in
    // slot 2 is not reached; exchanged, slot 1 matches at once and slot 2 keeps its 10.
    EXPECT_EQ(TryComboMagic(a), exchanged);
    EXPECT_EQ(BattleChars[1].U16(BattleChar::kMove), exchanged ? 61 : 10);
    EXPECT_EQ(BattleChars[2].U16(BattleChar::kMove), exchanged ? 10 : 5);
  }
  // Another target, the same element, a monster-like member: no combination.
  ClearSlots();
  Enemy(6, {12, 5});
  Enemy(7, {12, 9});
  CastingAt(Member(1, {5, 7}), ActorState::kCasting, 5, 7);
  CastingAt(Member(2, {5, 9}), ActorState::kCasting, 1, 6);
  BattleChar& a = CastingAt(Member(0, {5, 5}), ActorState::kPrepareMagic, 1, 6);
  EXPECT_FALSE(TryComboMagic(a));
  CastingAt(BattleChars[2], ActorState::kCasting, 5, 6);
  // Slot 2 now fits by magic and target, but the 0x2000 bit in the caster's own id word rules the
  // combination out.
  a.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(a.U16(BattleChar::kIdWord) | 0x2000));
  EXPECT_FALSE(TryComboMagic(a));
}

TEST_F(ComboMagicTest, WhoeverCountsDownFirstCastsForBothAndPaysAlone) {
  BattleChar& e = Enemy(6, {12, 5});
  BattleChar& a = CastingAt(Member(0, {5, 5}), ActorState::kComboCasting, 61, 6);
  BattleChar& p = CastingAt(Member(1, {5, 7}), ActorState::kComboCasting, 61, 6);
  a.SetU32(BattleChar::kPartner, 1);
  p.SetU32(BattleChar::kPartner, 0);
  // Auras on frame 1, 40 frames, 5 counts of 4 frames from the cast time 6: slot 0 casts on 62.
  BattleFrames(62);
  EXPECT_EQ(Log().casts,
            (std::vector<CastCall>{{0, 6, 76}, {1, 6, 76}, {0, 6, 61}, {0, 6, 57}, {1, 6, 57}}));
  // The first count on frame 42 and 5 x 4 frames more give 62. Slot 0 comes first in that frame,
  // casts 61 and pays its 4 MP. It must take the partner along to kCastEnd, or the partner would
  // finish its own count and cast 61 again.
  EXPECT_EQ(Log().cast_frames, (std::vector<int32_t>{1, 1, 62, 62, 62}));
  EXPECT_EQ(a.U32(BattleChar::kMp), 46u);
  EXPECT_EQ(p.U32(BattleChar::kMp), 50u);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kCastEnd);
  EXPECT_EQ(p.U8(BattleChar::kState), ActorState::kCastEnd);
  EXPECT_EQ(ActionQueue[0], 0);
  EXPECT_EQ(ActionQueue[1], 1);
  EXPECT_EQ(Log().sounds, (std::vector<int32_t>{28}));
  // A pair whose target has fallen breaks up.
  ClearActionQueue();
  CastingAt(a, ActorState::kComboCasting, 61, 6);
  CastingAt(p, ActorState::kComboCasting, 61, 6);
  a.SetU16(BattleChar::kStateFrame, 3);
  a.SetU8(BattleChar::kCommand, ActorState::kMagicCommand);
  e.SetU32(BattleChar::kHp, 0);
  StepComboCasting(a);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kActionEnd);
  EXPECT_EQ(a.U8(BattleChar::kCommand), 0);
  // So does one whose partner went its own way.
  e.SetU32(BattleChar::kHp, 100);
  CastingAt(a, ActorState::kComboCasting, 61, 6);
  a.SetU16(BattleChar::kStateFrame, 3);
  // The enemy has its HP back, so it is the partner's changed move that ends the pair here.
  p.SetU16(BattleChar::kMove, 5);
  StepComboCasting(a);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kActionEnd);
}

}  // namespace
}  // namespace zr3
