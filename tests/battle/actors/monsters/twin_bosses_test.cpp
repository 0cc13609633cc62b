/*
 * Drives a winged boss, its twin and two attendants one update at a time and checks states,
 * positions, casts and random draws. BattleChars and the sprite records share indices: the sprite
 * of slot 6 is record 6, and record fields link it on to tail parts, path holders and spline
 * slots. Tests first pin the random sequence so that a chosen branch is taken, then call
 * UpdateBoss109 for a whole frame or Boss109Attack, Boss109Move and Boss109Animate for one part of
 * it. Battle slots, spline slots, the log and the random state are globals, so a test that runs
 * several cases restores whatever its next case depends on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "battle/actors/monsters/monster_behaviours.h"
#include "rules/curve_paths.h"
#include "tests/battle/actors/monsters/boss_world.h"

namespace zr3 {
namespace {

namespace S = ActorState;
namespace F = EffectField;

constexpr uint8_t kIdle = 8;  // a state without a handler
// The state of a flight between the fixed destination points. The attendants' curves around the
// boss run in S::kSplinePath instead.
constexpr uint8_t kFlying = 7;

// The twin bosses: slot 6 (tail records 20-24) and slot 7 (30-34), the attendants in slots 8 and
// 9, member 0 (50 HP) and member 1 (100 HP) their opponents.
class TwinBossTest : public BossWorld {
 protected:
  void SetUp() override {
    BossWorld::SetUp();
    Populate();
  }

  // Called again inside table loops as well as by SetUp, because an attack leaves states, log
  // entries and spline slots behind that would change the next case.
  static void Populate() {
    ClearSlots();
    ResetSplineWorks();
    Log() = ActionLog();
    SetHp(Member(0, {5, 5}), 50, 100);
    Member(1, {5, 9});
    Twin(6, {20, 5}, 20);
    Twin(7, {26, 5}, 30);
    Enemy(8, {20, 12}, 136);
    Enemy(9, {26, 12}, 136);
  }

  // Puts the boss on its cell and strings five tail records behind it through kW38. With slot 6
  // and first_tail 20 the chain runs 6, 20, 21, 22, 23, 24 and ends with -1.
  static BattleChar& Twin(size_t s, FieldCell c, int32_t first_tail) {
    BattleChar& a = Boss(s, 109, c);
    a.SetU8(BC::kState, kIdle);
    int32_t last = static_cast<int32_t>(s);
    for (int32_t k = first_tail; k < first_tail + 5; ++k) {
      // Attributes of 0 also take the record out of the free ones, so a search for a free record
      // passes over the tail.
      SetSpriteField(k, F::kAttributes, 0);
      SetSpriteField(last, F::kW38, k);
      last = k;
    }
    SetSpriteField(last, F::kW38, -1);
    return a;
  }

  static int32_t FineX(int32_t record) { return Field(record, F::kFineX); }
  static int32_t FineY(int32_t record) { return Field(record, F::kFineY); }
  static bool SplineInUse(int32_t index) {
    return CurrentState.U8(GS::Spline(static_cast<size_t>(index)) + SplineWork::kInUse) != 0;
  }
  // The point of a curve through the three points at t, from a slot of its own.
  static std::pair<double, double> CurvePoint(const double (&xs)[3], const double (&ys)[3],
                                              double t) {
    const int32_t own = AllocSplineWork();
    SetSplinePoints(own, xs, ys, 3);
    double x = 0, y = 0;
    EvalSpline(own, t, &x, &y);
    // Given back before returning, so that a check on every frame of a flight does not use up the
    // spline slots.
    FreeSplineWork(own);
    return {x, y};
  }
};

constexpr double kPiPrimeDegree = 3.1415926535 / 180;

// Destinations in cells within a block, and a fine position is 16 times the cell. Slot 6 draws
// among entries 0-3, while the other slots tested here, 7 and 11, draw among entries 4-7.
constexpr int32_t kDestX[8] = {89, 85, 95, 97, 111, 115, 103, 105};
constexpr int32_t kDestY[8] = {76, 72, 74, 69, 72, 75, 72, 69};

TEST_F(TwinBossTest, AFlightFollowsItsCurveFor33FramesAndLandsOnTheDestinationCell) {
  BattleChar& boss = BattleChars[6];
  // The destination is relative to the boss's block: one block is 160 cells wide and 138 high.
  // Entry 2 is (95, 74), so blocks (1, 2) make it cell (255, 350) and fine position (4080, 5600).
  SetSpriteField(6, GS::kActorBlockX, 1);
  SetSpriteField(6, GS::kActorBlockY, 2);
  boss.SetU16(BC::kControl, BattleControl::kApproaching | BattleControl::kAutomatic);
  const int32_t from_x = FineX(6), from_y = FineY(6);
  const int32_t to_x = (kDestX[2] + 160) * 16, to_y = (kDestY[2] + 2 * 138) * 16;
  // The first Random(4) must give 0 for a flight to start at all; the second picks the
  // destination, here entry 2.
  NextDrawsAre({4, 4}, {0, 2});
  UpdateBoss109(boss);
  ASSERT_EQ(StateOf(boss), kFlying);
  const int32_t path = Field(6, F::kW34);
  EXPECT_TRUE(SplineInUse(path));
  // The cell fields take the destination as soon as the flight starts, while the fine position
  // still has the whole curve ahead of it.
  EXPECT_EQ(Field(6, F::kCellX), to_x / 16);
  EXPECT_EQ(Field(6, F::kCellY), to_y / 16);
  const double xs[3] = {double(from_x), double((from_x + to_x) / 2), double(to_x)};
  // The middle control point lies 32 fine units further down in y than the midpoint, which bends
  // the path. Both midpoints are integer halves, so the expected values must divide before they
  // convert to double.
  const double ys[3] = {double(from_y), double((from_y + to_y) / 2 + 32), double(to_y)};
  const uint32_t seed = RandomState;
  // The frame that starts the flight does not move the boss along it. The next 33 updates evaluate
  // t = 0/32 to 32/32, and the state stays kFlying until the last of them has run.
  for (int32_t step = 0; step <= 32; ++step) {
    ASSERT_EQ(StateOf(boss), kFlying) << step;
    UpdateBoss109(boss);
    const auto [x, y] = CurvePoint(xs, ys, step / 32.0);
    ASSERT_EQ(FineX(6), static_cast<int32_t>(x)) << step;
    ASSERT_EQ(FineY(6), static_cast<int32_t>(y)) << step;
  }
  // A running flight draws no random numbers; the two draws that started it are the only ones.
  EXPECT_EQ(RandomState, seed);
  EXPECT_EQ(FineX(6), to_x);
  EXPECT_EQ(FineY(6), to_y);
  EXPECT_EQ(StateOf(boss), S::kRest);
  EXPECT_EQ(CounterOf(boss), 5 * 4);
  EXPECT_EQ(boss.U16(BC::kControl), BattleControl::kActsAlone);
  EXPECT_EQ(boss.U16(BC::kTarget), BC::kNone);
  EXPECT_FALSE(SplineInUse(path));
  EXPECT_EQ(Field(6, F::kW34), -1);
}

TEST_F(TwinBossTest, EachBossFliesToItsOwnFourPointsAndNotToWhereItStands) {
  struct Case {
    size_t slot;
    uint16_t draw;
    int32_t dest;  // -1: it stands there already
  };
  // Slot 11 with draw 1 goes to entry 5, so the second set of four is not tied to slot 7. The last
  // case puts slot 6 on entry 1 before that entry is drawn.
  const Case cases[] = {{6, 0, 0}, {6, 3, 3}, {7, 0, 4}, {7, 3, 7}, {11, 1, 5}, {6, 1, -1}};
  for (const Case& c : cases) {
    ClearSlots();
    ResetSplineWorks();
    BattleChar& boss = Twin(c.slot, {20, 5}, 20);
    boss.SetU16(BC::kControl, BattleControl::kApproaching);
    if (c.dest < 0) {
      SetSpriteField(static_cast<int32_t>(c.slot), F::kFineX, kDestX[c.draw] * 16);
      SetSpriteField(static_cast<int32_t>(c.slot), F::kFineY, kDestY[c.draw] * 16);
    }
    NextDrawsAre({4, 4}, {0, c.draw});
    UpdateBoss109(boss);
    if (c.dest < 0) {
      EXPECT_EQ(StateOf(boss), kIdle);
      // All spline slots were released at the top of the loop, so getting index 0 shows that the
      // refused flight did not hold one.
      EXPECT_EQ(AllocSplineWork(), 0);  // no curve taken
      continue;
    }
    EXPECT_EQ(StateOf(boss), kFlying) << c.slot;
    EXPECT_EQ(Field(static_cast<int32_t>(c.slot), F::kCellX), kDestX[c.dest]) << c.slot;
    EXPECT_EQ(Field(static_cast<int32_t>(c.slot), F::kCellY), kDestY[c.dest]) << c.slot;
  }
  // No flight without control bit 1, and none on the other three draws.
  ClearSlots();
  BattleChar& boss = Twin(6, {20, 5}, 20);
  boss.SetU16(BC::kControl, BattleControl::kApproaching);
  // A 3 as the first draw ends the choice at once, so no second draw has to be pinned.
  NextDrawsAre({4}, {3});
  UpdateBoss109(boss);
  EXPECT_EQ(StateOf(boss), kIdle);
  boss.SetU16(BC::kControl, 0);
  // The pinned draw would start a flight if it were made. The unchanged random state shows that
  // the control bit is tested before any draw.
  NextDrawsAre({4}, {0});
  const uint32_t seed = RandomState;
  UpdateBoss109(boss);
  EXPECT_EQ(StateOf(boss), kIdle);
  EXPECT_EQ(RandomState, seed);
}

TEST_F(TwinBossTest, TheMoveChoiceDrawsTheFinalCastTheShockWaveTheColumnOrTheTripleAttack) {
  struct Case {
    bool attendants_down;
    bool twin_casting_170;
    bool first_low;   // Random(100) below 60
    bool second_low;  // Random(100) below 80
    uint16_t r;
    int32_t move;  // 0: nothing
    uint16_t target;
    std::vector<CastCall> casts;
  };
  // The first draw matters only while both attendants are down and the twin is not casting 170.
  // Otherwise the second must be below 80, and the third then chooses: 0, 1, 2 and 5 give 166,
  // which casts 169 at once, 6, 8 and 9 give 167, and 3 and 7 give 168.
  const Case cases[] = {
      {true, false, true, false, 0, 170, 6, {}},
      {true, false, false, true, 0, 166, 6, {{6, 6, 169}}},
      {true, true, true, true, 1, 166, 6, {{6, 6, 169}}},  // its twin casts 170: the draw
      {false, true, true, false, 0, 0, 0, {}},
      {false, false, true, true, 5, 166, 6, {{6, 6, 169}}},
      {false, false, false, true, 2, 166, 6, {{6, 6, 169}}},
      {false, false, true, true, 6, 167, 0, {}},  // the weakest opponent
      {false, false, true, true, 8, 167, 0, {}},
      {false, false, true, true, 9, 167, 0, {}},
      {false, false, true, true, 3, 168, 6, {}},
      {false, false, true, true, 7, 168, 6, {}},
  };
  for (const Case& c : cases) {
    Populate();
    BattleChar& boss = BattleChars[6];
    boss.SetU16(BC::kControl, BattleControl::kActsAlone | BattleControl::kAutomatic);
    if (c.attendants_down) {
      for (const size_t s : {8, 9}) BattleChars[s].SetU16(BC::kBattleFlags, BattleFlag::kDead);
    }
    if (c.twin_casting_170) {
      SetActorState(BattleChars[7], S::kSupportCast);
      BattleChars[7].SetU16(BC::kMove, 170);
    }
    // All three draws are pinned even where the first has no say, because it is still taken and
    // the later ones would shift without it.
    SeekDraws({100, 100, 10}, [&](const std::vector<uint16_t>& d) {
      return (d[0] < 60) == c.first_low && (d[1] < 80) == c.second_low && d[2] == c.r;
    });
    Boss109Attack(boss);
    EXPECT_EQ(Log().casts, c.casts) << c.r;
    if (c.move == 0) {
      EXPECT_EQ(StateOf(boss), kIdle);
      continue;
    }
    EXPECT_EQ(StateOf(boss), S::kSupportCast) << c.r;
    EXPECT_EQ(boss.U16(BC::kMove), c.move) << c.r;
    EXPECT_EQ(boss.U16(BC::kTarget), c.target) << c.r;
    EXPECT_EQ(CounterOf(boss), 2 * CastTimeOf(c.move)) << c.r;
  }
}

TEST_F(TwinBossTest, TheTripleAttackWaitsForBothAttendantsToBeFree) {
  for (const bool busy : {true, false}) {
    Populate();
    BattleChar& boss = BattleChars[6];
    boss.SetU16(BC::kControl, BattleControl::kActsAlone | BattleControl::kAutomatic);
    if (busy) {
      // Two different reasons make an attendant unavailable: slot 9 is already on a curve, or slot
      // 8 has no HP left. One of them is enough to stop the move, and the boss then stays idle
      // without choosing another.
      BattleChars[9].SetU8(BC::kState, S::kSplinePath);
    } else {
      BattleChars[8].SetU32(BC::kHp, 0);
    }
    SeekDraws({100, 100, 10},
              [](const std::vector<uint16_t>& d) { return d[1] < 80 && d[2] == 7; });
    Boss109Attack(boss);
    EXPECT_EQ(StateOf(boss), kIdle) << busy;
    EXPECT_TRUE(Log().sounds.empty());
  }
}

TEST_F(TwinBossTest, TheAttendantsFlyCurvesAroundTheBossFromCopiesOfTheirRecords) {
  BattleChar& boss = BattleChars[6];
  boss.SetU16(BC::kControl, BattleControl::kActsAlone | BattleControl::kAutomatic);
  for (const size_t s : {8, 9}) {
    // Leftovers the attack has to replace: the control word becomes kApproaching alone and the
    // wait 0. The attribute bit 0x01 survives, since 0x820 is added to it to make 0x821.
    BattleChars[s].SetU16(BC::kControl, 0x07);
    BattleChars[s].SetU16(BC::kWait, 5);
    SetSpriteField(static_cast<int32_t>(s), F::kAttributes, 0x01);
  }
  const int32_t bx = FineX(6), by = FineY(6);
  SeekDraws({100, 100, 10}, [](const std::vector<uint16_t>& d) { return d[1] < 80 && d[2] == 3; });
  Boss109Attack(boss);
  EXPECT_EQ(boss.U16(BC::kMove), 168);
  EXPECT_EQ(Log().sounds, std::vector<int32_t>{121});
  // The curves end on either side of the boss, 80 to the right for slot 8 and 64 to the left for
  // slot 9, both 64 further down.
  const int32_t offset_x[2] = {80, -64};
  const int32_t frames[2] = {40, 44};
  for (int32_t n = 0; n < 2; ++n) {
    const int32_t s = 8 + n;
    const BattleChar& att = BattleChars[static_cast<size_t>(s)];
    EXPECT_EQ(StateOf(att), S::kSplinePath);
    EXPECT_EQ(att.U16(BC::kControl), BattleControl::kApproaching);
    EXPECT_EQ(att.U16(BC::kBattleFlags) & 0x9921, 0x9921);
    EXPECT_EQ(att.U16(BC::kWait), 0);
    EXPECT_EQ(Field(s, F::kAttributes), 0x821);
    EXPECT_EQ(FrameOf(s), frames[n]);
    // The path is reached in two steps: kW34 of the attendant names a hidden holder record, and
    // kW34 of that holder names the spline slot.
    const int32_t holder = Field(s, F::kW34);
    EXPECT_EQ(holder, 16 + n);  // the first free records
    EXPECT_EQ(Field(s, F::kW38), 6);
    EXPECT_EQ(Field(holder, F::kW38), 6);  // the slot whose cast drives the flight
    EXPECT_NE(Field(holder, F::kAttributes) & kSpriteHidden, 0);
    EXPECT_EQ(Field(holder, F::kW24), 0);
    EXPECT_EQ(Field(holder, F::kLink), -1);
    double x = 0, y = 0;
    const int32_t path = Field(holder, F::kW34);
    EvalSpline(path, 0.0, &x, &y);
    EXPECT_EQ(x, FineX(s));
    EXPECT_EQ(y, FineY(s));
    EvalSpline(path, 1.0, &x, &y);
    EXPECT_EQ(x, bx + offset_x[n]);
    EXPECT_EQ(y, by + 64);
  }
}

TEST_F(TwinBossTest, AnAttendantWithoutAFreeRecordGetsNoCopyNoPathAndNoNewFrame) {
  // Occupies each free record from 17 up, so that 16 alone is left. Slot 8 is served first and
  // takes it, and slot 9 finds nothing.
  for (int32_t k = 17; k < 128; ++k) {
    if (Field(k, F::kAttributes) & kSpriteFree) SetSpriteField(k, F::kAttributes, 0);
  }
  SetSpriteField(9, F::kW34, 77);
  SetSpriteField(9, F::kFrame, 3);
  BattleChar& boss = BattleChars[6];
  boss.SetU16(BC::kControl, BattleControl::kActsAlone | BattleControl::kAutomatic);
  SeekDraws({100, 100, 10}, [](const std::vector<uint16_t>& d) { return d[1] < 80 && d[2] == 7; });
  Boss109Attack(boss);
  EXPECT_EQ(Field(8, F::kW34), 16);
  EXPECT_EQ(FrameOf(8), 40);
  EXPECT_EQ(Field(9, F::kW34), 77);
  EXPECT_EQ(FrameOf(9), 3);
  // The state changes even without a holder, so kW34 of an attendant in S::kSplinePath may still
  // hold an older value, here 77.
  EXPECT_EQ(StateOf(BattleChars[9]), S::kSplinePath);
}

TEST_F(TwinBossTest, TheWingsBeatFasterAsTheCastComesDue) {
  struct Case {
    int32_t move;
    uint16_t counter;  // before the frame's count
    int32_t phase, frame;
    int32_t frame_after, phase_after;
  };
  // For 167, 168 and 170 the frame lies in 36-39 and depends on phase and level together: phase 3
  // shows 36 at level 4 but 39 at level 1. The phase advances by one per frame and wraps from 15
  // to 0. For 166 the frame becomes (frame + 4) modulo 16, so 13 gives 1 and 37 gives 9, and the
  // phase stands still.
  const Case cases[] = {
      {167, 10, 15, 0, 37, 0},   // counts to 9: level 5, wraps the phase
      {167, 11, 3, 0, 36, 4},    // 10: level 4
      {168, 60, 3, 0, 39, 4},    // 59: level 1
      {168, 61, 2, 0, 38, 3},    // 60: level 0
      {170, 0, 0, 0, 36, 1},     // nothing counted at 0: level 5
      {170, 31, 8, 0, 36, 9},    // 30: level 3
      {170, 100, 0, 0, 36, 1},   // 99: level 1
      {170, 101, 9, 0, 39, 10},  // 100: level 0
      {166, 5, 7, 13, 1, 7},     // the upper part steps by 4 and wraps below 16
      {166, 5, 7, 5, 9, 7},     {166, 5, 7, 37, 9, 7}, {54, 5, 7, 37, 37, 7},  // no wing beat
  };
  for (const Case& c : cases) {
    BattleChar& boss = BattleChars[6];
    SetActorState(boss, S::kSupportCast);
    boss.SetU16(BC::kMove, static_cast<uint16_t>(c.move));
    boss.SetU16(BC::kTarget, 6);
    boss.SetU16(BC::kStateFrame, c.counter);
    boss.SetU16(BC::kFlashColour, 0);
    SetSpriteField(6, F::kW58, c.phase);
    SetSpriteField(6, F::kFrame, c.frame);
    const uint32_t seed = RandomState;
    Boss109Move(boss);
    EXPECT_EQ(FrameOf(6), c.frame_after) << c.move << " " << c.counter;
    EXPECT_EQ(Field(6, F::kW58), c.phase_after) << c.move << " " << c.counter;
    // The moves in the table neither start a flash nor draw a random number while they count down.
    EXPECT_EQ(boss.U16(BC::kFlashColour), 0);
    EXPECT_EQ(RandomState, seed);
  }
  // At 1 it casts and the wings rest.
  BattleChar& boss = BattleChars[6];
  // The target is still 6 from the loop, which is why the expected cast goes from slot 6 to slot
  // 6.
  boss.SetU16(BC::kMove, 170);
  boss.SetU16(BC::kStateFrame, 1);
  SetSpriteField(6, F::kFrame, 7);
  Boss109Move(boss);
  EXPECT_EQ(Log().casts.back(), (CastCall{6, 6, 170}));
  EXPECT_EQ(StateOf(boss), S::kCastAtOnce);
  EXPECT_EQ(FrameOf(6), 7);
}

TEST_F(TwinBossTest, AQueuedStateWaitsThroughTheHoldingStates) {
  struct Case {
    uint8_t state;
    bool holds;
  };
  // A state that holds leaves the queued one in kNextState for a later frame. In the others the
  // queue is emptied to 0 and the target dropped along with it.
  const Case cases[] = {{1, true},  {10, true},  {11, true},  {12, true},  {13, true},
                        {21, true}, {22, true},  {32, true},  {35, true},  {0, false},
                        {2, false}, {14, false}, {15, false}, {28, false}, {33, false}};
  for (const Case& c : cases) {
    Populate();
    BattleChar& boss = BattleChars[6];
    boss.SetU8(BC::kState, c.state);
    boss.SetU16(BC::kStateFrame, 50);
    boss.SetU16(BC::kTarget, 0);
    boss.SetU8(BC::kNextState, kIdle);
    UpdateBoss109(boss);
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(boss.U8(BC::kNextState), c.holds ? kIdle : 0);
    if (!c.holds) {
      EXPECT_EQ(boss.U16(BC::kTarget), BC::kNone);
    }
  }
}

TEST_F(TwinBossTest, TheTailHangsBetweenHeadAndItsLastPartAndSwingsWithTheCounter) {
  struct Case {
    int32_t counter;  // the head's animation counter
    int32_t amplitude;
  };
  // The amplitude is counter / 10 + 1, capped at 10: 55 gives 6, 99 gives 10 and 500 is cut to 10.
  for (const Case c : {Case{0, 1}, Case{55, 6}, Case{99, 10}, Case{100, 10}, Case{500, 10}}) {
    SetSpriteField(6, F::kFineX, 1000);
    SetSpriteField(6, F::kFineY, 500);
    SetSpriteField(6, F::kW24, c.counter);
    // Part 3 is snapped down to a multiple of 16, 1109 to 1104 and 575 to 560, before parts 1 and
    // 2 are placed at one and two thirds of the way to it. Without the swing they stand at x 1034
    // and 1069.
    SetSpriteField(22, F::kFineX, 1104 + 5);  // part 3, off its grid
    SetSpriteField(22, F::kFineY, 560 + 15);
    SetSpriteField(20, F::kW34, 90);   // part 1: sin 90 = 1
    SetSpriteField(21, F::kW34, 358);  // part 2: a small negative swing
    Boss109Animate(BattleChars[6], true, false);
    EXPECT_EQ(FineX(22), 1104);
    EXPECT_EQ(FineY(22), 560);
    EXPECT_EQ(FineX(20), 1000 + 104 / 3 + c.amplitude) << c.counter;
    EXPECT_EQ(FineY(20), 500 + 60 / 3);
    // The cast truncates toward zero. Even at amplitude 10 the swing is about -0.35 and becomes 0,
    // where rounding down would give -1.
    const int32_t swing2 = static_cast<int32_t>(std::sin(358 * kPiPrimeDegree) * c.amplitude);
    EXPECT_EQ(FineX(21), 1000 + 208 / 3 + swing2) << c.counter;
    EXPECT_EQ(FineY(21), 500 + 120 / 3);
    // Each angle grows by 4 degrees per call and wraps at 360, so 358 becomes 2.
    EXPECT_EQ(Field(20, F::kW34), 94);
    EXPECT_EQ(Field(21, F::kW34), 2);
  }
  // Degrees are taken with pi' = 3.1415926535, so sin 150 lies just above one half and sin 210
  // just above minus one half: with an amplitude of 2 they swing by 1 and 0.
  SetSpriteField(6, F::kW24, 10);
  SetSpriteField(20, F::kW34, 150);
  SetSpriteField(21, F::kW34, 210);
  Boss109Animate(BattleChars[6], true, false);
  EXPECT_EQ(FineX(20), 1000 + 104 / 3 + 1);
  EXPECT_EQ(FineX(21), 1000 + 208 / 3);
  // While it strikes the tail stays where it is.
  SetActorState(BattleChars[6], S::kMeleeAttack);
  SetSpriteField(22, F::kFineX, 1105);
  Boss109Animate(BattleChars[6], true, true);
  EXPECT_EQ(FineX(22), 1105);
}

TEST_F(TwinBossTest, ABossDownedInFlightLetsItsPathGoAndShakesAroundWhereItDied) {
  BattleChar& boss = BattleChars[6];
  boss.SetU16(BC::kControl, BattleControl::kApproaching);
  NextDrawsAre({4, 4}, {0, 1});
  UpdateBoss109(boss);
  const int32_t path = Field(6, F::kW34);
  UpdateBoss109(boss);
  UpdateBoss109(boss);
  // Taken before the held frame below, so the later comparison with the cell fields also shows
  // that the boss did not fly on during it.
  const int32_t x = FineX(6), y = FineY(6);
  boss.SetU32(BC::kHp, 0);
  // Not during another participant's turn.
  ExclusiveTurnFrames = 3;
  UpdateBoss109(boss);
  EXPECT_EQ(StateOf(boss), kFlying);
  ExclusiveTurnFrames = 0;
  UpdateBoss109(boss);
  EXPECT_EQ(StateOf(boss), S::kDying);
  EXPECT_FALSE(SplineInUse(path));
  // While dying, the cell fields hold the fine position itself, not the cell, and serve as the
  // fixed centre of the shaking.
  EXPECT_EQ(Field(6, F::kCellX), x);
  EXPECT_EQ(Field(6, F::kCellY), y);
  // The offsets 0, 1, 3, 2 last two counters each and affect x alone. The update that enters
  // S::kDying already counts to 1, so eight updates end at counter 8.
  const int32_t shake[8] = {0, 1, 1, 3, 3, 2, 2, 0};  // counters 1-8
  EXPECT_EQ(FineX(6), x + shake[0]);
  for (int k = 1; k < 8; ++k) {
    UpdateBoss109(boss);
    EXPECT_EQ(FineX(6), x + shake[k]) << k;
    EXPECT_EQ(FineY(6), y);
  }
  EXPECT_EQ(CounterOf(boss), 8);
}

TEST_F(TwinBossTest, ABossDownedStandingShakesAroundItsFinePositionToo) {
  BattleChar& boss = BattleChars[7];
  // 1234 is no multiple of 16, so a centre rebuilt from the cell would miss it. The second update
  // reaches counter 2, whose offset of 1 gives 1235.
  SetSpriteField(7, F::kFineX, 1234);
  boss.SetU32(BC::kHp, 0);
  UpdateBoss109(boss);
  EXPECT_EQ(StateOf(boss), S::kDying);
  EXPECT_EQ(Field(7, F::kCellX), 1234);
  UpdateBoss109(boss);
  EXPECT_EQ(FineX(7), 1235);
}

}  // namespace
}  // namespace zr3
