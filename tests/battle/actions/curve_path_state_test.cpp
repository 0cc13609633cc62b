/*
 * Drives StepSplinePath one call at a time and checks where the body is, which frame it shows and
 * who holds the curve. The body in slot 6 reaches its curve in two hops: its kActorWander names
 * the holder record, and the holder's own kActorWander names the spline work, or -1 once that is
 * freed. The state of slot 7 decides whether a step flies on or lands.
 */
#include "battle/actions/curve_path_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/actor_states.h"
#include "rules/curve_paths.h"
#include "tests/battle/actions/action_world.h"

namespace zr3 {
namespace {

using GS = GameState;
using CurvePathStateTest = ActionWorld;

constexpr uint32_t kHolder = 30;

// Monster 136 in slot 6 flying along a curve that the holder record keeps; slot 7's cast (state
// 35) drives it.
class Flight : public CurvePathStateTest {
 protected:
  void SetUp() override {
    CurvePathStateTest::SetUp();
    BattleChar& a = Enemy(6, {10, 5}, 136);
    SetActorState(a, ActorState::kSplinePath);
    a.SetU16(BattleChar::kControl, 0x07);
    a.SetU16(BattleChar::kBattleFlags, 0xFFFF & ~BattleFlag::kDead & ~BattleFlag::kDying);
    SetActorField(6, GS::kActorFlags, 0x0800 | 0x20 | 0x01);
    SetActorField(6, GS::kActorWander, kHolder);
    SetActorField(kHolder, GS::kActorFlags, 0);
    // Record 31 hangs behind the holder, and both start with flags 0, so the 0x80 seen on each
    // after a landing can only come from the step.
    SetActorField(kHolder, GS::kActorNextLinked, 31);
    SetActorField(31, GS::kActorFlags, 0);
    SetActorField(kHolder, GS::kActorArrivals, 0);
    SetActorField(kHolder, GS::kActorArc, 7);
    SetState(Enemy(7, {20, 5}), ActorState::kCastAtOnce);
  }
  static void SetState(BattleChar& a, uint8_t s) { a.SetU8(BattleChar::kState, s); }
  static int32_t Curve() { return ActorField(kHolder, GS::kActorWander); }
  static int32_t FineX() { return ActorField(6, GS::kActorFineX); }
  // The new curve's number goes to the holder, and the step gives the curve back, at its end or on
  // landing.
  static int32_t NewCurve(std::vector<double> xs, double y) {
    const int32_t curve = AllocSplineWork();
    const std::vector<double> ys(xs.size(), y);
    SetSplinePoints(curve, xs.data(), ys.data(), static_cast<int32_t>(xs.size()));
    SetActorField(kHolder, GS::kActorWander, curve);
    return curve;
  }
};

TEST_F(Flight, TwentyStepsOfOneTwentiethThenTheEndOfTheCurve) {
  BattleChar& a = BattleChars[6];
  const int32_t curve = NewCurve({640, 800, 960}, 480);
  SetFrame(a, 4 * 6 + 1);
  // The first call shows t = 0, so k = 5 stands at 640 + 320 x 0.25 = 720 and shows frame 5 / 2 +
  // 24 = 26.
  for (int32_t k = 0; k < 20; ++k) {
    StepSplinePath(a);
    ASSERT_EQ(FineX(), 640 + 16 * k) << k;  // x = 640 + 320 t
    ASSERT_EQ(ActorField(6, GS::kActorFineY), 480);
    ASSERT_EQ(Frame(a), (k / 2) % 3 + 24) << k;
  }
  EXPECT_EQ(Curve(), curve);
  StepSplinePath(a);
  EXPECT_EQ(FineX(), 960);
  EXPECT_EQ(Curve(), -1);
  // The freed slot is taken by someone else: the flight never frees it again.
  EXPECT_EQ(AllocSplineWork(), curve);
  StepSplinePath(a);
  EXPECT_EQ(FineX(), 960);
  SetState(BattleChars[7], ActorState::kRest);
  StepSplinePath(a);
  // The landing finds -1 in the holder and leaves the slot to its new user; freeing it by a
  // remembered number would clear this mark.
  EXPECT_EQ(CurrentState.U8(GS::Spline(static_cast<size_t>(curve)) + SplineWork::kInUse), 1);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kRedecide);
}

TEST_F(Flight, WhenTheDrivingCastEndsTheBodyLandsOnItsCell) {
  BattleChar& a = BattleChars[6];
  const int32_t curve = NewCurve({640, 800, 960}, 480);
  StepSplinePath(a);
  StepSplinePath(a);
  SetState(BattleChars[7], ActorState::kSupportCast);  // state 28 drives too
  StepSplinePath(a);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kSplinePath);
  SetState(BattleChars[7], ActorState::kCastEnd);
  // The landing must not build on this 26: count 3 gives frame 25, and 25 mod 16 = 9, where 26
  // would leave 10.
  SetFrame(a, 4 * 6 + 2);
  StepSplinePath(a);
  EXPECT_EQ(CurrentState.U8(GS::Spline(static_cast<size_t>(curve)) + SplineWork::kInUse), 0);
  EXPECT_EQ(Curve(), -1);
  EXPECT_EQ(FineX(), (10 + BattleOriginX) * 16);
  // The flags kept; the state change marks itself and ends the knockback mark.
  EXPECT_EQ(a.U16(BattleChar::kBattleFlags), (0xFF3F & 0x66DE & ~0x0200) | 0x10);
  EXPECT_EQ(ActorField(6, GS::kActorFlags), 0x01);
  EXPECT_EQ(a.U16(BattleChar::kControl), 0);
  EXPECT_EQ(a.U8(BattleChar::kState), ActorState::kRedecide);
  EXPECT_EQ(Frame(a), ((3 / 2) % 3 + 24) % 16);  // the fourth flight frame, then the walk set
  EXPECT_EQ(a.U16(BattleChar::kWait), 60);
  EXPECT_EQ(ActorField(kHolder, GS::kActorFlags) & 0x80, 0x80);
  EXPECT_EQ(ActorField(31, GS::kActorFlags) & 0x80, 0x80);
}

TEST_F(Flight, TwoEqualPointsInARowStillGiveAPlaceOnTheCurve) {
  BattleChar& a = BattleChars[6];
  NewCurve({640, 640, 800}, 480);
  // The first two points have no distance between them, so only the range is checked until the
  // 21st call reaches the end.
  for (int32_t k = 0; k <= 20; ++k) {
    StepSplinePath(a);
    ASSERT_GE(FineX(), 640) << k;
    ASSERT_LE(FineX(), 800) << k;
  }
  EXPECT_EQ(FineX(), 800);
}

TEST_F(Flight, OnlyMonster136WithAPathHolderFlies) {
  BattleChar& a = BattleChars[6];
  NewCurve({640, 800, 960}, 480);
  a.SetU16(BattleChar::kCharId, 135);
  StepSplinePath(a);
  // A refused step leaves the count at 0. The id goes back to 136 before the holder link is
  // spoiled, so each refusal has one cause.
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 0);
  a.SetU16(BattleChar::kCharId, 136);
  SetActorField(6, GS::kActorWander, -1);
  StepSplinePath(a);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 0);
  SetActorField(6, GS::kActorWander, 128);
  StepSplinePath(a);
  EXPECT_EQ(a.U16(BattleChar::kStateFrame), 0);
}

}  // namespace
}  // namespace zr3
