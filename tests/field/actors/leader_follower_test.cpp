/*
 * Moves a leader and its follower frame by frame over drawn map cells and checks the position,
 * direction, pattern, speed and idle count a frame leaves. Keys and mouse flags go through
 * MoveLeader into the leader's actor fields; MoveFollower reads those fields and steps by
 * FollowDirection or along a searched route. IdleCounter ties the two together: the leader's
 * walking clears it, and a standing follower of certain members counts it up into idle poses.
 * Input, mouse flags, follow distance and idle count are globals, so SetUp puts them back before a
 * test, and where both actors move the leader has to go first.
 */
#include "field/actors/leader_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/random.h"
#include "field/map/map_blocks.h"
#include "platform/input_state.h"
#include "state/game_state.h"
#include "tests/support/field_actors.h"
#include "tools/map_builder.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr uint32_t kLeader = 0;
constexpr uint32_t kFollower = 1;

// The play_se hook captures nothing, so what it hears is kept at file scope. The list outlives a
// test, which is why SetUp empties it.
std::vector<int32_t> PlayedSounds;

class LeaderFollowerTest : public ActorsTest {
 protected:
  // The recorder for play_se goes in after the hooks are reset, so that the reset cannot take it
  // out again.
  void SetUp() override {
    ActorsTest::SetUp();
    SpendDiagnosticBox();  // route searches in open ground may fill their queue
    ResetEngineHooks();
    PlayedSounds.clear();
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
      PlayedSounds.push_back(n);
      return true;
    };
    SetFrameInput(0, InputEdge);
    PointerInUse = 0;
    MouseNear = MouseFar = 0;
    IdleCounter = 0;
    // One test sets this global to 0, so it is put back for the others. With the default a
    // follower stands still at 32 fine units or less from the leader.
    FollowDistance = kDefaultFollowDistance;
    CurrentState.SetI32(GS::kFollower, kFollower);
    // Member 5 in the follower's slot does not grow idle, so tests that choose no member see
    // IdleCounter left alone by MoveFollower. The idle tests put 3 or 14 there instead; -1 is an
    // empty slot.
    const int32_t party[] = {0, 5, -1, -1, -1, -1};
    for (size_t i = 0; i < 6; ++i) CurrentState.SetI32(GS::PartySlot(i), party[i]);
    // A cell is 16 fine units, so cell 40 is fine position 640, the number that the expected
    // values below count from.
    PlaceLeader({40, 40});
  }

  // Pattern 3 is a leader facing down in phase 0: the low two bits hold the facing (0 left, 1 up,
  // 2 right, 3 down) and the walk phase counts in steps of 4 above them. Tests call this again to
  // put the leader back between cases.
  static void PlaceLeader(GridCell at, uint32_t speed = 2) {
    Place(kLeader, at, ActorFlag::kShadow, 0, speed);
    SetActorField(kLeader, GS::kActorPattern, 3);
    SetActorField(kLeader, GS::kActorAnimPeriod, 4);
  }
  // The follower as a map entry sets it up: shadowed and a ghost to the other characters.
  static void PlaceFollower(GridCell at) {
    Place(kFollower, at, ActorFlag::kShadow | ActorFlag::kGhost, 0, 2);
  }
  // Writes the slot with the follower's own index, the same number that SetUp stores as
  // GS::kFollower. The idle poses depend on the member found there.
  static void SetFollowerMember(int32_t member) {
    CurrentState.SetI32(GS::PartySlot(kFollower), member);
  }
  static int32_t Pattern(uint32_t k) { return ActorField(k, GS::kActorPattern); }
  static int32_t Direction(uint32_t k) { return ActorField(k, GS::kActorDirection); }
  static int32_t FineX(uint32_t k) { return ActorField(k, GS::kActorFineX); }
};

// Frames of the leader: the fine x and the pattern word after each.
struct LeaderFrame {
  int32_t fine_x;
  int32_t pattern;
  // Lets whole traces be compared in one EXPECT_EQ; the stream operator below makes a failing
  // trace readable.
  bool operator==(const LeaderFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LeaderFrame& f) {
  return out << "{" << f.fine_x << ", " << f.pattern << "}";
}

TEST_F(LeaderFollowerTest, TheLeaderWalksAndItsCycleSettlesWhenTheKeysAreReleased) {
  IdleCounter = 50;
  std::vector<LeaderFrame> trace;
  for (int frame = 0; frame < 8; ++frame) {
    // Four frames of 4 cover exactly one cell, 640 to 656, so the release in frame 4 finds the
    // leader on a cell and its position stays at 656.
    SetFrameInput(frame < 4 ? kInputRight : 0, InputEdge);
    MoveLeader(kLeader);
    trace.push_back({FineX(kLeader), Pattern(kLeader)});
    if (frame == 0) {
      EXPECT_EQ(IdleCounter, 0u) << "a direction on a cell resets the idle count";
    }
  }
  // Speed 2 moves 4 a frame; period 4: phase 1 starts at once and lasts five frames. Released in
  // phase 1 the cycle runs on to phase 2, then shows the facing (right) alone.
  const std::vector<LeaderFrame> expected = {{644, 6}, {648, 6},  {652, 6}, {656, 6},
                                             {656, 6}, {656, 10}, {656, 2}, {656, 2}};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(ActorField(kLeader, GS::kActorAnimCountdown), 0);
}

TEST_F(LeaderFollowerTest, BetweenCellsTheLeaderKeepsItsDirection) {
  SetFrameInput(kInputRight, InputEdge);
  MoveLeader(kLeader);
  // The leader is at 644 now, a quarter of the way to the next cell. New keys do not turn it
  // there, so up and left are passed over and the second frame goes on right to 648, with y
  // unchanged.
  SetFrameInput(kInputUp | kInputLeft, InputEdge);
  MoveLeader(kLeader);
  EXPECT_EQ(FineX(kLeader), 648);
  EXPECT_EQ(ActorField(kLeader, GS::kActorFineY), 640);
  EXPECT_EQ(Direction(kLeader), 4);
}

// While the pointer is in use the mouse alone decides: near gives 1, far gives 3, neither gives 2,
// and Ctrl is not heeded. Without the pointer the near and far flags are ignored and Ctrl raises
// the speed from 2 to 3.
TEST_F(LeaderFollowerTest, TheLeaderSpeedByPointerAndCtrl) {
  struct Case {
    uint8_t pointer;
    uint8_t near;
    uint8_t far;
    bool ctrl;
    int32_t speed;
  };
  const Case cases[] = {
      {1, 1, 0, false, 1}, {1, 0, 1, false, 3}, {1, 0, 0, true, 2},
      {0, 1, 1, false, 2}, {0, 0, 0, true, 3},  {0, 0, 0, false, 2},
  };
  for (const Case& c : cases) {
    // The starting speed of 0 is none of the expected ones, so a match shows that MoveLeader chose
    // the speed itself.
    PlaceLeader({40, 40}, 0);
    PointerInUse = c.pointer;
    MouseNear = c.near;
    MouseFar = c.far;
    platform::detail::SetKeyState(platform::Key::Ctrl, c.ctrl);
    SetFrameInput(kInputDown, InputEdge);
    MoveLeader(kLeader);
    EXPECT_EQ(ActorField(kLeader, GS::kActorSpeed), c.speed)
        << int{c.pointer} << int{c.near} << int{c.far} << c.ctrl;
    // The chosen speed already counts for the step of the same frame.
    EXPECT_EQ(ActorField(kLeader, GS::kActorFineY), 640 + SpeedStep(c.speed));
  }
  platform::detail::SetKeyState(platform::Key::Ctrl, false);
}

// A counter other than zero holds the leader in place and is lowered by one, whatever its sign: 3
// goes to 2 and -2 to -3. The input tells the two apart, since a waiting leader leaves InputRaw as
// it was and a falling one clears it.
TEST_F(LeaderFollowerTest, AWaitingOrFallingLeaderCountsDown) {
  SetFrameInput(kInputRight, InputEdge);
  SetActorField(kLeader, GS::kActorCounter, 3);
  MoveLeader(kLeader);
  EXPECT_EQ(ActorField(kLeader, GS::kActorCounter), 2);
  EXPECT_EQ(FineX(kLeader), 640);
  EXPECT_EQ(InputRaw, kInputRight);

  SetActorField(kLeader, GS::kActorCounter, -2);
  MoveLeader(kLeader);
  EXPECT_EQ(ActorField(kLeader, GS::kActorCounter), -3);
  EXPECT_EQ(FineX(kLeader), 640);
  EXPECT_EQ(InputRaw, 0) << "a falling leader's frame has no input";
}

// A door is two chips side by side, as wide as the leader, which covers columns 40 and 41. Walking
// into it from below or above changes the chips (3018 becomes 3012 on the left), plays sound 6 and
// sets the walk lock to 10, while the leader turns but takes no step.
TEST_F(LeaderFollowerTest, WalkingIntoADoorOpensItAndLocksTheWalk) {
  constexpr uint16_t kClosedLeft = tools::Cell(3018, 1);
  constexpr uint16_t kClosedRight = tools::Cell(3019, 1);
  struct Case {
    uint16_t keys;
    int door_row;
    int32_t direction;
    int32_t facing;
  };
  const Case cases[] = {{kInputUp, 39, 2, 1}, {kInputDown, 41, 6, 3}};
  for (const Case& c : cases) {
    // The first case leaves an open door, a sound and a walk lock behind. They are cleared so that
    // the second case has to produce its own.
    ClearFieldPlanes();
    DrawField(40, c.door_row, {"LR"}, {{'L', kClosedLeft}, {'R', kClosedRight}});
    PlaceLeader({40, 40});
    // 0x26 is facing right in phase 1 with pose 2 above it. The door leaves the bare facing, 1 or
    // 3, so both the walk phase and the pose are dropped.
    SetActorField(kLeader, GS::kActorPattern, 0x26);
    PlayedSounds.clear();
    CurrentState.SetI32(GS::kWalkLock, 0);
    SetFrameInput(c.keys, InputEdge);
    MoveLeader(kLeader);
    EXPECT_EQ(MapCell(0, 40, c.door_row) & kCellChipMask, 3012) << c.door_row;
    EXPECT_EQ(FineX(kLeader), 640);
    EXPECT_EQ(ActorField(kLeader, GS::kActorFineY), 640) << "the leader waits for the door";
    EXPECT_EQ(Direction(kLeader), c.direction);
    EXPECT_EQ(Pattern(kLeader), c.facing);
    EXPECT_EQ(CurrentState.I32(GS::kWalkLock), 10);
    EXPECT_EQ(PlayedSounds, std::vector<int32_t>{6});
  }

  // The probe actor never opens a door: it walks into it like a wall.
  ClearFieldPlanes();
  DrawField(40, 39, {"LR"}, {{'L', kClosedLeft}, {'R', kClosedRight}});
  Place(kProbeActorIndex, {40, 40}, ActorFlag::kShadow, 0, 2);
  PlayedSounds.clear();
  SetFrameInput(kInputUp, InputEdge);
  MoveLeader(kProbeActorIndex);
  EXPECT_EQ(MapCell(0, 40, 39) & kCellChipMask, 3018);
  EXPECT_EQ(ActorField(kProbeActorIndex, GS::kActorFineY), 640);
  EXPECT_TRUE(PlayedSounds.empty());
}

// The bits follow the signs of the distances: 8 right, 4 left, 1 up, 2 down, so (50, -10) gives 9.
// The first speed limits go by the larger distance, which is why (-20, 40) still walks at the
// leader's speed although its sum is 60. The limit of 144 goes by the sum.
TEST_F(LeaderFollowerTest, FollowDirectionBySpeedAndDistance) {
  struct Case {
    int32_t dx;  // leader fine position minus the follower's
    int32_t dy;
    int32_t leader_speed;
    uint16_t bits;
    int32_t speed;
    int32_t period;
  };
  const Case cases[] = {
      {32, 0, 2, 0, 2, 14},    // within the stop distance
      {0, -32, 3, 0, 3, 14},   //
      {33, 0, 2, 8, 2, 4},     // just past it: the leader's speed
      {40, 0, 2, 8, 2, 4},     //
      {41, 0, 2, 8, 3, 4},     // one faster
      {41, 0, 4, 8, 4, 4},     // never past 4
      {50, -10, 1, 9, 2, 4},   // right and up
      {-20, 40, 1, 6, 1, 4},   // left and down
      {51, 0, 1, 8, 3, 4},     // far: 3
      {100, 44, 1, 10, 3, 4},  // |dx| + |dy| = 144
      {100, 45, 1, 10, 4, 4},  // 145: the fastest
      {-145, 0, 0, 4, 4, 4},   //
      {0, 145, 0, 2, 4, 4},    //
  };
  for (const Case& c : cases) {
    PlaceLeader({40, 40}, static_cast<uint32_t>(c.leader_speed));
    PlaceFollower({40, 40});
    // The follower is set back from the leader's 640 by the wanted distance, so a dx of 33 puts it
    // at 607. It need not stand on a cell, because FollowDirection is called directly here.
    SetActorField(kFollower, GS::kActorFineX, 640 - c.dx);
    SetActorField(kFollower, GS::kActorFineY, 640 - c.dy);
    EXPECT_EQ(FollowDirection(kFollower, kLeader), c.bits) << c.dx << ", " << c.dy;
    EXPECT_EQ(ActorField(kFollower, GS::kActorSpeed), c.speed) << c.dx << ", " << c.dy;
    EXPECT_EQ(ActorField(kFollower, GS::kActorAnimPeriod), c.period) << c.dx << ", " << c.dy;
  }
  FollowDistance = 0;  // a battle start gathers the party
  PlaceFollower({40, 40});
  // One unit behind is well within the default distance, where the answer would be 0. With a
  // distance of 0 it is already far enough to walk.
  SetActorField(kFollower, GS::kActorFineX, 639);
  EXPECT_EQ(FollowDirection(kFollower, kLeader), kInputRight);
}

TEST_F(LeaderFollowerTest, TheFollowerKeepsItsDistanceBehindAWalkingLeader) {
  // Cell 38 is 608, exactly 32 behind the leader, so the follower has no reason to move before the
  // leader does.
  PlaceFollower({38, 40});
  struct Frame {
    int32_t leader;
    int32_t follower;
  };
  std::vector<Frame> trace;
  std::vector<Frame> expected;
  for (int frame = 1; frame <= 14; ++frame) {
    // Twelve frames of 4 are three whole cells, 640 to 688. The two frames after them show both
    // actors standing, at 688 and 656.
    SetFrameInput(frame <= 12 ? kInputRight : 0, InputEdge);
    MoveLeader(kLeader);
    // Moved before the leader, the follower would see a gap of 32 in frame 1 and stand, and its
    // trace would fall behind the expected one.
    MoveFollower(kFollower);
    trace.push_back({FineX(kLeader), FineX(kFollower)});
    // The leader steps first and is 36 ahead when the follower looks, so the follower walks at
    // the leader's speed, 32 behind, and stands when the stopped leader is 32 ahead.
    const int32_t leader = 640 + 4 * std::min(frame, 12);
    expected.push_back({leader, leader - 32});
    ASSERT_EQ(ActorField(kFollower, GS::kActorSpeed), 2) << frame;
  }
  for (size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].leader, expected[i].leader) << "frame " << i + 1;
    EXPECT_EQ(trace[i].follower, expected[i].follower) << "frame " << i + 1;
  }
  EXPECT_EQ(Direction(kFollower), 4) << "standing, it faces the leader";
  // The mask leaves the facing alone, since the walk phase may still be running out so soon after
  // the stop.
  EXPECT_EQ(Pattern(kFollower) & 3, 2);
}

TEST_F(LeaderFollowerTest, FarFollowersWalkStraightAndMiddleOnesSearchARoute) {
  // A wall right in front of the follower, open above and below.
  struct Case {
    int leader_x;
    bool moves_around;
  };
  const Case cases[] = {{80, true}, {90, false}};
  for (const Case& c : cases) {
    ClearFieldPlanes();
    // An actor covers two cells across, so the follower on cell 50 also fills 51 and touches a
    // wall on column 52.
    for (int y = 20; y <= 60; ++y) SetMapCell(0, 52, y, kWall);
    // Walls set cell by cell need the attributes built again before anyone moves. Tests whose
    // walls come from DrawField alone do without this call.
    BuildMapAttributes();
    PlaceLeader({c.leader_x, 40});
    PlaceFollower({50, 40});
    MoveFollower(kFollower);
    if (c.moves_around) {
      // 30 cells away: the route leads along the wall at the fastest speed.
      EXPECT_NE(ActorField(kFollower, GS::kActorFineY), 640);
      EXPECT_LE(FineX(kFollower), 800);
      EXPECT_EQ(ActorField(kFollower, GS::kActorSpeed), 4);
    } else {
      // 40 cells away: straight into the wall, where it stays.
      EXPECT_EQ(FineX(kFollower), 800);
      EXPECT_EQ(ActorField(kFollower, GS::kActorFineY), 640);
      EXPECT_EQ(Direction(kFollower), 4);
    }
  }
}

// Within 8 cells on both axes, and again from 36 across or 22 down, the follower walks straight
// at the leader: diagonally when the leader lies off both axes. In between it takes the route,
// whose steps are straight ones. A walled room around both keeps the flood small.
TEST_F(LeaderFollowerTest, TheFollowerRoutesOnlyInTheMiddleDistances) {
  struct Case {
    int dx;  // leader cell minus the follower's
    int dy;
    bool routes;
  };
  const Case cases[] = {
      {7, 3, false},  {8, 3, true},  {3, 8, true},   {35, 3, true},
      {36, 3, false}, {3, 21, true}, {3, 22, false},
  };
  const GridCell follower = {30, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    FillField(kWall);
    // The room begins one cell up and left of the follower and grows with the distance. For (7, 3)
    // it has 12 columns and 6 rows, from (29, 29) to (40, 34), with the leader on columns 37 and
    // 38 of row 33 and open floor around it.
    const std::vector<std::string> room(static_cast<size_t>(c.dy) + 3,
                                        std::string(static_cast<size_t>(c.dx) + 5, '.'));
    DrawField(follower.x - 1, follower.y - 1, room);
    PlaceLeader({follower.x + c.dx, follower.y + c.dy});
    PlaceFollower(follower);
    MoveFollower(kFollower);
    if (c.routes) {
      // A route may begin with either straight step, right or down. Direction 5, down-right, is
      // the mark of walking straight at the leader.
      EXPECT_TRUE(Direction(kFollower) == 4 || Direction(kFollower) == 6) << Direction(kFollower);
      EXPECT_EQ(ActorField(kFollower, GS::kActorSpeed), 4);
    } else {
      EXPECT_EQ(Direction(kFollower), 5);
    }
    // The expected steps go right, down or both, and those raise x + y, so they cannot cancel out.
    // The sum starts at (30 + 30) * 16 = 960.
    EXPECT_NE(FineX(kFollower) + ActorField(kFollower, GS::kActorFineY),
              (follower.x + follower.y) * 16)
        << "it stepped";
  }
}

TEST_F(LeaderFollowerTest, AFollowerRoutesAroundAWallToTheLeader) {
  // The follower starts at (32, 33) and the leader at (47, 33), 15 cells apart and so in the route
  // range. The wall on column 40 runs from row 31 to 36, which leaves row 30, three rows up, and
  // row 37, four rows down, as ways past.
  const auto at = DrawField(30, 30,
                            {
                                "........................",
                                "..........#.............",
                                "..........#.............",
                                "..F.......#......L......",
                                "..........#.............",
                                "..........#.............",
                                "..........#.............",
                                "........................",
                            });
  // The rest of the map is walled off, so the only way round is through the gaps.
  for (int y = 25; y < 45; ++y) {
    for (int x = 25; x < 60; ++x) {
      // These bounds are the picture's own, columns 30 to 53 and rows 30 to 37. A picture of
      // another size needs them changed too.
      if (x < 30 || x >= 54 || y < 30 || y >= 38) SetMapCell(0, x, y, kWall);
    }
  }
  BuildMapAttributes();
  PlaceLeader(at.at('L'));
  PlaceFollower(at.at('F'));
  int frames = 0;
  // A cell is free when its top four bits are 0. The loop tests both cells under the actor, as the
  // right one could enter the wall while the left one is still clear.
  auto free_cell = [](int x, int y) { return (MapCell(0, x, y) >> 12) == 0; };
  // The limit ends the loop for a follower that gets stuck, and the check after it then fails.
  while (frames < 200) {
    MoveFollower(kFollower);
    ++frames;
    const int x = ActorField(kFollower, GS::kActorX);
    const int y = ActorField(kFollower, GS::kActorY);
    ASSERT_TRUE(free_cell(x, y) && free_cell(x + 1, y))
        << "in a wall at (" << x << ", " << y << ") after " << frames << " frames";
    // The distance alone could be met partway through a step. Waiting for a cell as well makes the
    // end exact: (45, 33), two cells left of the leader.
    if (ActorOnCell(kFollower) &&
        DistChebyshev(FineX(kFollower), ActorField(kFollower, GS::kActorFineY), FineX(kLeader),
                      ActorField(kLeader, GS::kActorFineY)) <= 32) {
      break;
    }
  }
  EXPECT_LT(frames, 200) << "the follower never reached the leader";
  EXPECT_EQ(ActorField(kFollower, GS::kActorY), at.at('L').y);
  EXPECT_EQ(ActorField(kFollower, GS::kActorX), at.at('L').x - 2);
}

TEST_F(LeaderFollowerTest, ANearFollowerBlockedByAWallTakesTheRoute) {
  // The leader is 4 cells away, near enough for a straight walk, but the wall on column 34 touches
  // the follower's cells 32 and 33. The blocked straight step gives way to the route, which starts
  // up or down along the wall.
  const auto at = DrawField(30, 30,
                            {
                                "..........",
                                "....#.....",
                                "..F.#.L...",
                                "....#.....",
                                "..........",
                            });
  PlaceLeader(at.at('L'));
  PlaceFollower(at.at('F'));
  MoveFollower(kFollower);
  EXPECT_EQ(FineX(kFollower), at.at('F').x * 16) << "not into the wall";
  EXPECT_NE(ActorField(kFollower, GS::kActorFineY), at.at('F').y * 16) << "along it";
}

// Two cells behind the leader the follower stands, so a call raises the count by one and the count
// before it picks the pattern. There are three exceptions: 7200 and 7599 fall back to 3601, and
// 7780, the end of sitting, starts over at 1.
TEST_F(LeaderFollowerTest, IdlePosesOfAStandingFollower) {
  SetFollowerMember(3);
  PlaceFollower({38, 40});
  struct Case {
    uint32_t before;
    // Matters while sitting: at 7600 a frame count of 0 gives 94 and one of 2 gives 98, which are
    // 92 and 96 plus the facing, 2.
    uint32_t frame_count;
    int32_t pattern;
    uint32_t after;
  };
  // The follower's pattern is 2 (facing right) before each frame.
  const Case cases[] = {
      {0, 0, 2, 1},        {3599, 0, 2, 3600},  {3601, 0, 88, 3602}, {3779, 0, 88, 3780},
      {3780, 0, 90, 3781}, {3839, 0, 90, 3840}, {3840, 0, 91, 3841}, {3845, 0, 91, 3846},
      {3846, 0, 88, 3847}, {7199, 0, 88, 7200}, {7200, 0, 2, 3601},  {7599, 0, 2, 3601},
      {7600, 0, 94, 7601}, {7600, 2, 98, 7601}, {7779, 1, 94, 7780}, {7780, 0, 2, 1},
  };
  for (const Case& c : cases) {
    IdleCounter = c.before;
    CurrentState.SetU32(GS::kFrameCount, c.frame_count);
    // A case may leave an idle pattern behind, and the cases without a pose keep the pattern they
    // find, so facing right is put back first.
    SetActorField(kFollower, GS::kActorPattern, 2);
    MoveFollower(kFollower);
    EXPECT_EQ(Pattern(kFollower), c.pattern) << c.before;
    EXPECT_EQ(IdleCounter, c.after) << c.before;
  }
}

TEST_F(LeaderFollowerTest, SittingDownIsOneChanceInTwenty) {
  SetFollowerMember(14);
  PlaceFollower({38, 40});
  // Generator states whose next Random(20) is 0 and is not.
  uint32_t zero = 0;
  uint32_t other = 0;
  // Seeds start at 1, so 0 can mean not found yet. Random moves the generator on, so the seed
  // itself is kept, not the state after the draw.
  for (uint32_t s = 1; zero == 0 || other == 0; ++s) {
    RandomState = s;
    (Random(20) == 0 ? zero : other) = s;
  }
  struct Case {
    uint32_t seed;
    int32_t pattern;
    uint32_t after;
  };
  for (const Case& c : {Case{zero, 92 + 2, 7601}, Case{other, 2, 3601}}) {
    RandomState = c.seed;
    // At 3600 the draw decides: a 0 jumps the count to 7601, into the sitting range, and another
    // value goes on standing at 3601.
    IdleCounter = 3600;
    SetActorField(kFollower, GS::kActorPattern, 2);
    MoveFollower(kFollower);
    EXPECT_EQ(Pattern(kFollower), c.pattern) << c.seed;
    EXPECT_EQ(IdleCounter, c.after) << c.seed;
  }
}

TEST_F(LeaderFollowerTest, AnIdleTraceFromAMinuteOfStandingStill) {
  SetFollowerMember(14);
  PlaceFollower({38, 40});
  SetActorField(kFollower, GS::kActorPattern, 0x20);  // pose 2, facing left
  RandomState = 12345;
  // Three frames, 3598 to 3600, come before the first pose. The last of the 260 has count 3857,
  // beyond the final change at 3846.
  IdleCounter = 3598;
  std::vector<int32_t> trace;
  for (int frame = 0; frame < 260; ++frame) {
    MoveFollower(kFollower);
    trace.push_back(Pattern(kFollower));
  }
  // Setting the seed again repeats the first draw of the trace and shows that it did not lead to
  // sitting. Done before the trace, the draw would have moved the generator on.
  RandomState = 12345;
  const bool sits = Random(20) == 0;
  ASSERT_FALSE(sits) << "pick a seed whose first draw stands";
  for (int frame = 0; frame < 260; ++frame) {
    const uint32_t c = 3598 + static_cast<uint32_t>(frame);
    // In frames of the trace, 88 starts at frame 3, 90 at 182, 91 at 242 and 88 again at 248.
    // Later conditions override earlier ones, so they have to stay in rising order.
    int32_t want = 0x22;  // turned toward the leader: right, the pose kept
    if (c > 3600) want = 88;
    if (c >= 3780) want = 90;
    if (c >= 3840) want = 91;
    if (c >= 3846) want = 88;
    ASSERT_EQ(trace[static_cast<size_t>(frame)], want) << "frame " << frame;
  }
}

TEST_F(LeaderFollowerTest, OnlyMembersThreeAndFourteenGrowIdle) {
  PlaceFollower({38, 40});
  // The follower stands two cells behind, where member 3 or 14 would have raised the count to 101.
  for (int32_t member : {5, 2, 13}) {
    SetFollowerMember(member);
    IdleCounter = 100;
    MoveFollower(kFollower);
    EXPECT_EQ(IdleCounter, 100u) << member;
  }
  CurrentState.SetI32(GS::kFollower, 7);  // no party slot: no member
  IdleCounter = 100;
  MoveFollower(kFollower);
  EXPECT_EQ(IdleCounter, 100u);
}

TEST_F(LeaderFollowerTest, AFollowerLeavesItsIdlePoseToWalk) {
  SetFollowerMember(3);
  // Cell 35 is 80 units behind, past the stop distance, so in one frame the follower clears the
  // count, drops pattern 90 for a plain facing right and takes its step.
  PlaceFollower({35, 40});
  SetActorField(kFollower, GS::kActorPattern, 90);
  IdleCounter = 3790;
  MoveFollower(kFollower);
  EXPECT_EQ(IdleCounter, 0u);
  EXPECT_EQ(Pattern(kFollower), 2);
  EXPECT_GT(FineX(kFollower), 35 * 16);

  // With the leader walking again the pose ends at the follower's next frame.
  PlaceFollower({38, 40});
  SetActorField(kFollower, GS::kActorPattern, 91);
  // A leader that starts walking clears the count, so the 0 stands for its step. The follower is
  // near enough to stay where it is, yet it gives up pattern 91 for a bare facing.
  IdleCounter = 0;
  MoveFollower(kFollower);
  EXPECT_EQ(Pattern(kFollower) & ~3, 0);
}

TEST_F(LeaderFollowerTest, AFollowerOutsideTheFieldMapOnlyTurns) {
  // The leader is 30 cells to the left, a distance at which a follower on the field map would
  // search a route. Here there is no step, and direction and pattern both become 0, facing left.
  PlaceLeader({300, 40});
  PlaceFollower({330, 40});
  SetActorField(kFollower, GS::kActorPattern, 3);
  MoveFollower(kFollower);
  EXPECT_EQ(FineX(kFollower), 330 * 16);
  EXPECT_EQ(Direction(kFollower), 0);
  EXPECT_EQ(Pattern(kFollower), 0);
}

TEST_F(LeaderFollowerTest, BetweenCellsTheFollowerGoesOnAtItsRestPeriod) {
  PlaceFollower({30, 40});
  // Fine x 484 is 4 past cell 30, so the follower finishes the step right that is under way, to
  // 488.
  SetActorField(kFollower, GS::kActorFineX, 30 * 16 + 4);
  SetActorField(kFollower, GS::kActorDirection, 4);
  SetActorField(kFollower, GS::kActorAnimPeriod, 4);
  // A countdown of 20 is longer than the rest period, and the frame brings it down to 14 along
  // with the period.
  SetActorField(kFollower, GS::kActorAnimCountdown, 20);
  MoveFollower(kFollower);
  EXPECT_EQ(FineX(kFollower), 30 * 16 + 8);
  EXPECT_EQ(ActorField(kFollower, GS::kActorAnimPeriod), 14);
  EXPECT_EQ(ActorField(kFollower, GS::kActorAnimCountdown), 14);
}

}  // namespace
}  // namespace zr3
