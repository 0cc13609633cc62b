// The cut-scene script in its two forms, baked into per-frame track values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cutscene/demo_ease.h"
#include "cutscene/demo_player.h"
#include "cutscene/demo_script.h"
#include "tools/cutscene_script_writer.h"

namespace zr3 {
namespace {

using tools::CutsceneForm;
using tools::CutsceneScriptWriter;
using Bytes = std::vector<uint8_t>;

Bytes TextBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

class DemoScriptTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(player_.Open(false, 0, 4)); }

  bool Load(const std::string& text) { return player_.LoadScriptBytes(TextBytes(text), "t.W"); }
  bool Load(const Bytes& bytes) { return player_.LoadScriptBytes(bytes, "t.W"); }

  const DemoTrack& Track(int n) const { return *player_.tracks[n]; }

  // Values 0 to count - 1 of a per-frame array.
  template <typename T>
  static std::vector<int> Values(const std::vector<T>& values, int count) {
    std::vector<int> out;
    for (int k = 0; k < count; ++k) out.push_back(DemoTrack::At(values, k));
    return out;
  }

  DemoPlayer player_;
};

// Track 0 from frame 10 to 20 (11 frames).
CutsceneScriptWriter OneTrack() {
  CutsceneScriptWriter w;
  w.Add("Object", {0}).Add("View", {10}).Add("Delete", {20});
  return w;
}

// Object 0 a group whose one member is object 1, both in view, ahead of the move under test.
constexpr char kGroupOfObjectOne[] =
    "Object(1)\nView(0)\nDelete(10)\n"
    "Object(0)\nView(0)\nDelete(10)\nLoad(0,0,0,9,g)\nMatome(1,-1)\n";

TEST(DemoEase, CurvesStepsAndTheLinearCase) {
  struct Case {
    int32_t f0, f1, p0, p1, f, a, b, expected;
  };
  const Case cases[] = {
      {0, 10, 0, 100, 5, 0, 0, 50},  // smooth start and stop: the middle at t = 1/2
      {0, 10, 0, 101, 5, 0, 0, 50},  // truncated
      {0, 10, 0, 100, 2, 0, 0, 10},  // 0.04 x 2.6 = 0.104
      {0, 10, 0, 100, 0, 0, 0, 0},   // both ends
      {0, 10, 0, 100, 10, 0, 0, 100},
      {0, 10, 100, 0, 2, 0, 0, 90},   // downward: 100 + trunc(-10.4)
      {0, 3, 0, 10, 1, 100, 100, 3},  // linear: 10 / 3
      {0, 3, 0, 10, 2, 100, 100, 6},
      {0, 10, 0, 100, 5, 300, 0, 87},  // 0.5 + 3 x 0.125 = 0.875
      {0, 10, 0, 100, 5, 0, 300, 12},  // 0.5 - 3 x 0.125 = 0.125
      {0, 10, 0, 100, 2, 300, 0, 48},  // 0.104 + 3 x 0.2 x 0.8^2 = 0.488
      {0, 10, 0, 100, 8, 0, 300, 51},  // 0.896 - 3 x 0.8^2 x 0.2 = 0.512
      {4, 4, 7, 9, 4, 0, 0, 9},        // one frame: the end value, no division
      {4, 4, 7, 9, 4, 100, 100, 9},
      {4, 4, 7, 9, 4, 4000, 2, 9},  // one frame at a constant speed: the end value as well
      {4, 4, 7, 9, 4, -300000, 2, 9},
      {0, 100, 0, 50, 7, -300000, 2, 4},    // 2 every 3 frames: 7 x 2 / 3
      {0, 100, 0, 50, 99, -300000, 2, 50},  // held at the end
      {0, 100, 50, 0, 99, -300000, -2, 0},  // downward, held at the end
      {0, 100, 0, 50, 7, 4000, 2, 3},       // a >= 1000: (4000 / 1000) mod 100 = 4 frames a step
      {0, 100, 0, 50, 7, 100000, 2, 14},    // d = 100 mod 100 = 0 counts as 1
      {0, 100, 0, 50, 7, -1000, 2, 14},     // d = 1 / 100 = 0 counts as 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DemoEase(c.f0, c.f1, c.p0, c.p1, c.f, c.a, c.b), c.expected)
        << c.f0 << ".." << c.f1 << " " << c.p0 << ".." << c.p1 << " at " << c.f << " a " << c.a
        << " b " << c.b;
  }
}

TEST_F(DemoScriptTest, AMoveFillsLinearlyAndHoldsItsEndOneFrameMore) {
  CutsceneScriptWriter w = OneTrack();
  w.Add("MoveTo", {0, 4, 0, 0, 100, 50});
  ASSERT_TRUE(Load(w.Text()));
  EXPECT_EQ(Values(Track(0).x, 7), (std::vector<int>{0, 25, 50, 75, 100, 100, 0}));
  EXPECT_EQ(Values(Track(0).y, 7), (std::vector<int>{0, 12, 25, 37, 50, 50, 0}));
}

TEST_F(DemoScriptTest, ATrackStartsWithItsDefaultsAndItsRange) {
  ASSERT_TRUE(Load(OneTrack().Text()));
  const DemoTrack& track = Track(0);
  EXPECT_EQ(track.start, 10);
  EXPECT_EQ(track.end, 20);
  EXPECT_EQ(track.capacity, 21);
  EXPECT_EQ(track.x.size(), 21u);
  EXPECT_EQ(DemoTrack::At(track.clip_bottom, 20), 480);
  EXPECT_EQ(DemoTrack::At(track.clip_right, 0), 640);
  EXPECT_EQ(DemoTrack::At(track.clip_left, 0), 0);
  EXPECT_EQ(DemoTrack::At(track.power, 20), 64);
  EXPECT_EQ(player_.end_frame, 1800u) << "without Last";
  EXPECT_EQ(player_.frame, 0u) << "without Seek";
}

TEST_F(DemoScriptTest, FillsAreCutAtTheTrackLengthAndKeepTheirLowBits) {
  CutsceneScriptWriter w = OneTrack();
  w.Add("PowerTo", {8, 30, 0, 300})  // f1 cut to 10: 8, 9, 10 get 0, 150, 300 & 255
      .Add("NumberTo", {0, 1, 5, 6})
      .Add("NumberTo", {3, 2, 9, 9})  // f0 > f1: nothing
      .Add("ClipTo", {0, 2, 0, 0, 640, 480, 100, 40, 540, 440})
      .Add("MoveTo", {0, 1, -70000, 0, -70000, 0});
  ASSERT_TRUE(Load(w.Text()));
  const DemoTrack& track = Track(0);
  EXPECT_EQ(Values(track.power, 13),
            (std::vector<int>{64, 64, 64, 64, 64, 64, 64, 64, 0, 150, 44, 44, 64}));
  EXPECT_EQ(Values(track.number, 4), (std::vector<int>{5, 6, 6, 0}));
  EXPECT_EQ(Values(track.clip_left, 4), (std::vector<int>{0, 50, 100, 100}));
  EXPECT_EQ(Values(track.clip_top, 4), (std::vector<int>{0, 20, 40, 40}));
  EXPECT_EQ(Values(track.clip_right, 4), (std::vector<int>{640, 590, 540, 540}));
  EXPECT_EQ(Values(track.clip_bottom, 4), (std::vector<int>{480, 460, 440, 440}));
  EXPECT_EQ(DemoTrack::At(track.x, 0), static_cast<int16_t>(-70000));
}

// Loop 1: the segment 0..3 repeats over the track of 9 frames; entry 9 copies entry 8.
TEST_F(DemoScriptTest, ALoopedNumberFillRepeatsToTheTrackEnd) {
  CutsceneScriptWriter w;
  w.Add("Object", {0}).Add("View", {0}).Add("Delete", {9}).Add("Loop", {1});
  w.Add("NumberTo2", {0, 3, 10, 40, 100, 100});
  ASSERT_TRUE(Load(w.Text()));
  EXPECT_EQ(Values(Track(0).number, 11),
            (std::vector<int>{10, 20, 30, 40, 10, 20, 30, 40, 10, 10, 0}));
}

// A segment that ends before it starts fills nothing, looped or not, and loading ends.
TEST_F(DemoScriptTest, ABackwardLoopedSegmentEndsItsBaking) {
  CutsceneScriptWriter w;
  w.Add("Object", {0}).Add("View", {5}).Add("Delete", {9}).Add("Loop", {1});
  w.Add("NumberTo2", {3, 1, 10, 40, 0, 0}).Add("NumberTo2", {0, 0, 7, 8, 0, 0});
  ASSERT_TRUE(Load(w.Text()));
  EXPECT_EQ(Values(Track(0).number, 6), (std::vector<int>{8, 8, 8, 8, 8, 0}))
      << "a one-frame segment repeats its end value";
  // A cue slot's track whose end lies before its start takes the looped fill and ends.
  ASSERT_TRUE(Load(std::string("Object(0)\nLoop(1)\nPlay(0,100,50,0,x)\nNumberTo2(0,3,1,2,0,0)")));
  // Frames at the ends of the 32-bit range, in both forms.
  CutsceneScriptWriter far = OneTrack();
  far.Add("Loop", {1}).Add("NumberTo2", {INT32_MAX, -2, 10, 40, 0, 0});
  far.Add("NumberTo2", {0, INT32_MIN, 10, 40, 0, 0});
  ASSERT_TRUE(Load(far.Text()));
  EXPECT_EQ(Values(Track(0).number, 2), (std::vector<int>{0, 0}));
  ASSERT_TRUE(Load(*far.Binary()));
  EXPECT_EQ(Values(Track(0).number, 2), (std::vector<int>{0, 0}));
}

TEST_F(DemoScriptTest, ConstantSpeedMovesStepXAndYApart) {
  // x steps 3 every 2 frames, y -1 every 5: a = -1000 x (100 x 2 + 5), b = 1000 x 503 + 499.
  CutsceneScriptWriter w = OneTrack();
  w.Add("MoveTo2", {0, 10, 0, 100, 1000, 0, -205000, 503499});
  ASSERT_TRUE(Load(w.Text()));
  // The end point is written at frames 10 and 11, whatever the steps reached.
  EXPECT_EQ(Values(Track(0).x, 12),
            (std::vector<int>{0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 1000, 1000}));
  EXPECT_EQ(Values(Track(0).y, 13),
            (std::vector<int>{100, 100, 100, 100, 100, 99, 99, 99, 99, 99, 0, 0, 0}));
}

// Every command in both forms: the binary twin bakes the same values.
TEST_F(DemoScriptTest, ATextScriptAndItsBinaryTwinBakeTheSameTracks) {
  CutsceneScriptWriter w;
  w.Add("Play", {0, 5, 40, 1, "bgm"}).Add("Seek", {3}).Add("Last", {60});
  w.Device(0, "CD", "cd\\", 7).Device(4, "HD", "pics\\", 8);
  w.Add("Object", {2}).Add("ColorKey", {1, 0, 16}).Add("View", {0}).Add("Delete", {50});
  w.Add("Load", {0, 31, 1, 1, "back.bmp"}).Add("Load", {0, 31, 1, 2, "mask.bmp"});
  w.Add("Mode", {4}).Add("St", {1});
  w.Add("MoveTo", {0, 20, -10, 0, 30, 60}).Add("MoveTo2", {10, 40, 30, 60, 0, 0, 0, 0});
  w.Add("PowerTo", {0, 10, 0, 64}).Add("PowerTo2", {10, 20, 64, 127, 50, 200});
  w.Add("ClipTo", {0, 5, 0, 0, 640, 480, 10, 20, 600, 400});
  w.Add("ClipTo2", {5, 15, 10, 20, 600, 400, 0, 0, 640, 480, 100, 0});
  w.Add("Object", {7}).Add("View", {10}).Add("Delete", {30}).Add("Loop", {1});
  w.Add("LoadBat", {10, 0, "0%04d.", 0, 9}, CutsceneForm::TextOnly);
  w.Add("LoadBat", {10, 0, "00000", 0, 9, 2}, CutsceneForm::BinaryOnly);
  w.Add("NumberTo", {0, 20, 0, 10}).Add("NumberTo2", {0, 4, 0, 9, 0, 0});
  w.Add("Object", {3})
      .Add("View", {0})
      .Add("Delete", {60})
      .Add("Load", {0, 1254, 0, 10, "pal.bmp"});
  w.Add("Object", {1}).Add("View", {20}).Add("Delete", {25}).Add("Load", {20, 0, 2, 4, "v"});
  ASSERT_TRUE(Load(w.Text()));
  DemoPlayer binary;
  ASSERT_TRUE(binary.Open(false, 0, 4));
  ASSERT_TRUE(binary.LoadScriptBytes(*w.Binary(), "t.W"));

  for (const DemoPlayer* p : {&player_, &binary}) {
    EXPECT_EQ(p->frame, 3u);
    EXPECT_EQ(p->end_frame, 60u);
    EXPECT_EQ(p->last_track, 7);
    EXPECT_EQ(p->view_track, 1);
    EXPECT_EQ(p->cues[0].start, 5);
    EXPECT_EQ(p->cues[0].end, 40);
    EXPECT_EQ(p->archive_dirs[0], "cd\\");
    EXPECT_EQ(p->archive_dirs[1], "pics\\");
    EXPECT_EQ(p->tracks[kDemoObjectTracks], nullptr) << "the cue slot's track is gone";
    const DemoTrack& pictures = *p->tracks[2];
    EXPECT_EQ(pictures.slots[0].file_name, "back.bmp");
    EXPECT_EQ(pictures.slots[0].mask_name, "mask.bmp");
    EXPECT_EQ(pictures.slots[0].type, kDemoBufferPicture);
    EXPECT_EQ(pictures.color_key_on, 1);
    EXPECT_EQ(pictures.color_key, 16);
    EXPECT_EQ(pictures.mode, 4);
    EXPECT_EQ(pictures.stream, 1);
    EXPECT_EQ(pictures.param, 31u);
    EXPECT_EQ(pictures.bat, 0u);
    EXPECT_EQ(pictures.object_count, 1u);
    const DemoTrack& sequence = *p->tracks[7];
    EXPECT_EQ(sequence.bat, 1u);
    EXPECT_EQ(sequence.object_count, 10u);
    EXPECT_EQ(sequence.slots[9].file_name, "00009.");
    EXPECT_EQ(sequence.slots[9].type, kDemoSurfacePicture);
    EXPECT_EQ(sequence.slots[9].start, 28);
    EXPECT_TRUE(p->tracks[3]->x.empty()) << "a palette track keeps power and number only";
    EXPECT_EQ(p->tracks[3]->power.size(), 71u);
  }
  for (int t : {1, 2, 7}) {
    const DemoTrack& a = Track(t);
    const DemoTrack& b = *binary.tracks[t];
    EXPECT_EQ(a.x, b.x) << t;
    EXPECT_EQ(a.y, b.y) << t;
    EXPECT_EQ(a.clip_left, b.clip_left) << t;
    EXPECT_EQ(a.clip_top, b.clip_top) << t;
    EXPECT_EQ(a.clip_right, b.clip_right) << t;
    EXPECT_EQ(a.clip_bottom, b.clip_bottom) << t;
    EXPECT_EQ(a.power, b.power) << t;
    EXPECT_EQ(a.number, b.number) << t;
  }
}

TEST_F(DemoScriptTest, ObjectListsNameAndTimeTheirPictures) {
  CutsceneScriptWriter w = OneTrack();
  w.Add("LoadBat2", {100, 2, "2%04d.", 3, 5, 0});  // a step below 1 counts as 1
  ASSERT_TRUE(Load(w.Text()));
  const DemoTrack& track = Track(0);
  EXPECT_EQ(track.object_count, 6u);
  EXPECT_FALSE(track.slots[2].file_name.has_value());
  EXPECT_EQ(track.slots[3].file_name, "20003.");
  EXPECT_EQ(track.slots[5].file_name, "20005.");
  EXPECT_EQ(track.slots[3].start, 100);
  EXPECT_EQ(track.slots[5].start, 102);
  EXPECT_EQ(track.slots[5].archive, 2);

  EXPECT_EQ(FormatDemoObjectName("pic%%%03x.bmp", 26), "pic%01a.bmp");
  EXPECT_EQ(FormatDemoObjectName("%-4d|", 7), "7   |");
  for (const char* bad : {"pic.bmp", "%d%d", "%s", "%n", "%ld", "%100d", "%.100d", "%", "%30d"}) {
    EXPECT_EQ(FormatDemoObjectName(bad, 1), std::nullopt) << bad;
  }
}

// Members of the group (tracks 1 and 2) move by the group's offset; track 3 is not a member.
TEST_F(DemoScriptTest, AGroupMoveShiftsItsMembersAndTheirClips) {
  CutsceneScriptWriter w;
  w.Add("Object", {1}).Add("View", {0}).Add("Delete", {10}).Add("MoveTo", {0, 10, 5, 5, 5, 5});
  w.Add("Object", {2}).Add("View", {4}).Add("Delete", {10});
  w.Add("Object", {3}).Add("View", {0}).Add("Delete", {10});
  w.Add("Object", {0}).Add("View", {2}).Add("Delete", {10}).Add("Load", {2, 0, 0, 9, "g"});
  w.Add("Matome", {1, 2, -1}).Add("MoveTo", {0, 4, 0, 0, 100, -40});
  w.Add("MoveTo", {0, 0, 3, 3, 7, 7});  // one frame: the end offset, no division
  ASSERT_TRUE(Load(w.Text()));
  // Group frame k is member 1's entry k + 2 and member 2's entry k - 2.
  EXPECT_EQ(Values(Track(1).x, 8), (std::vector<int>{5, 5, 12, 30, 55, 80, 105, 5}));
  EXPECT_EQ(Values(Track(1).y, 8), (std::vector<int>{5, 5, 12, -5, -15, -25, -35, 5}));
  EXPECT_EQ(Values(Track(1).clip_top, 4), (std::vector<int>{0, 0, 7, 0}));
  EXPECT_EQ(Values(Track(1).clip_bottom, 4), (std::vector<int>{480, 480, 480, 470}));
  EXPECT_EQ(Values(Track(1).clip_right, 4), (std::vector<int>{640, 640, 640, 640}));
  EXPECT_EQ(Values(Track(1).clip_left, 4), (std::vector<int>{0, 0, 7, 25}));
  EXPECT_EQ(Values(Track(2).x, 4), (std::vector<int>{50, 75, 100, 0}));
  EXPECT_EQ(Values(Track(3).x, 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Values(Track(0).x, 4), (std::vector<int>{0, 0, 0, 0})) << "the group keeps its own";
}

// A group move keeps its members' clip rectangles on the screen: left and top at 0 or more,
// right at 640 or less, bottom at 480 or less.
TEST_F(DemoScriptTest, AGroupMoveKeepsItsMembersClipsOnTheScreen) {
  struct Case {
    const char* move;
    std::vector<int> left, top, right, bottom;
  };
  const Case cases[] = {
      {"MoveTo(0,2,0,0,-10,-4)",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {640, 635, 630, 640},
       {480, 478, 476, 480}},
      {"MoveTo(0,2,0,0,10,4)",
       {0, 5, 10, 0},
       {0, 2, 4, 0},
       {640, 640, 640, 640},
       {480, 480, 480, 480}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(std::string(kGroupOfObjectOne) + c.move)) << c.move;
    EXPECT_EQ(Values(Track(1).clip_left, 4), c.left) << c.move;
    EXPECT_EQ(Values(Track(1).clip_top, 4), c.top) << c.move;
    EXPECT_EQ(Values(Track(1).clip_right, 4), c.right) << c.move;
    EXPECT_EQ(Values(Track(1).clip_bottom, 4), c.bottom) << c.move;
  }
}

// A member list ends after 266 members even without its -1: the 266th (track 1) is a member,
// the 267th (track 2) is an unknown token the loader skips.
TEST_F(DemoScriptTest, AMemberListEndsAfterItsTwoHundredAndSixtySixthMember) {
  CutsceneScriptWriter w;
  w.Add("Object", {1}).Add("View", {0}).Add("Delete", {10});
  w.Add("Object", {2}).Add("View", {0}).Add("Delete", {10});
  w.Add("Object", {0}).Add("View", {0}).Add("Delete", {10}).Add("Load", {0, 0, 0, 9, "g"});
  std::vector<tools::CutsceneOperand> members(265, 200);  // a track that does not exist
  members.insert(members.end(), {1, 2, -1});
  w.Add("Matome", members).Add("MoveTo", {0, 2, 0, 0, 10, -4});
  ASSERT_TRUE(Load(w.Text()));
  EXPECT_EQ(Values(Track(1).x, 4), (std::vector<int>{0, 5, 10, 0}));
  EXPECT_EQ(Values(Track(1).y, 4), (std::vector<int>{0, -2, -4, 0}));
  EXPECT_EQ(Values(Track(2).x, 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Values(Track(2).y, 4), (std::vector<int>{0, 0, 0, 0}));
}

// The group (from frame 2) moves 10 a frame over its frames 0 to 4. Member 1 (frames 0 to 6)
// takes the group's last frame on its last entry, 6; member 2 (frames 0 to 5) takes frame 3 on
// its last entry, 5, and nothing of frame 4, which falls one past it.
TEST_F(DemoScriptTest, AGroupMoveReachesAMembersLastEntryAndNoFurther) {
  CutsceneScriptWriter w;
  w.Add("Object", {1}).Add("View", {0}).Add("Delete", {6});
  w.Add("Object", {2}).Add("View", {0}).Add("Delete", {5});
  w.Add("Object", {0}).Add("View", {2}).Add("Delete", {12}).Add("Load", {2, 0, 0, 9, "g"});
  w.Add("Matome", {1, 2, -1}).Add("MoveTo", {0, 4, 0, 0, 40, 8});
  ASSERT_TRUE(Load(w.Text()));
  EXPECT_EQ(Values(Track(1).x, 8), (std::vector<int>{0, 0, 0, 10, 20, 30, 40, 0}));
  EXPECT_EQ(Values(Track(1).y, 8), (std::vector<int>{0, 0, 0, 2, 4, 6, 8, 0}));
  EXPECT_EQ(Values(Track(1).clip_left, 8), (std::vector<int>{0, 0, 0, 10, 20, 30, 40, 0}));
  EXPECT_EQ(Values(Track(1).clip_top, 8), (std::vector<int>{0, 0, 0, 2, 4, 6, 8, 0}));
  EXPECT_EQ(DemoTrack::At(Track(1).clip_right, 6), 640);
  EXPECT_EQ(DemoTrack::At(Track(1).clip_bottom, 6), 480);
  EXPECT_EQ(Values(Track(2).x, 8), (std::vector<int>{0, 0, 0, 10, 20, 30, 0, 0}));
  EXPECT_EQ(Values(Track(2).y, 8), (std::vector<int>{0, 0, 0, 2, 4, 6, 0, 0}));
  EXPECT_EQ(Values(Track(2).clip_left, 8), (std::vector<int>{0, 0, 0, 10, 20, 30, 0, 0}));
}

// Under a limit of frame values (the fuzzer's), a script that makes or writes more is refused
// at the command that passes it: tracks count their frames, fills their values, group moves six
// values a member a frame.
TEST_F(DemoScriptTest, AScriptPastTheWorkLimitIsRefused) {
  struct Restore {
    ~Restore() { detail::LimitDemoScriptWork(0); }
  } restore;
  CutsceneScriptWriter fill = OneTrack();                                // 11 frames
  fill.Add("MoveTo", {0, 10, 0, 0, 5, 5}).Add("PowerTo", {3, 1, 0, 9});  // 22, then none
  CutsceneScriptWriter group;
  group.Add("Object", {1}).Add("View", {0}).Add("Delete", {10});
  group.Add("Object", {2}).Add("View", {4}).Add("Delete", {10});
  group.Add("Object", {0}).Add("View", {0}).Add("Delete", {10}).Add("Load", {0, 0, 0, 9, "g"});
  group.Add("Matome", {1, 2, -1}).Add("MoveTo", {0, 10, 0, 0, 5, 5});  // 11 x 6 x 2
  struct Case {
    std::string script;
    uint64_t limit;
    std::string error;
  };
  const Case cases[] = {
      {fill.Text(), 33, ""},
      {fill.Text(), 32, "MoveTo beyond 32 frame values in all"},
      {group.Text(), 11 + 7 + 11 + 132, ""},
      {group.Text(), 11 + 7 + 11 + 131, "MoveTo beyond 160 frame values in all"},
      {group.Text(), 28, "Delete beyond 28 frame values in all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    detail::LimitDemoScriptWork(c.limit);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(c.script), c.error.empty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.error.empty() ? "" : "zr3: cut-scene script t.W: " + c.error + "\n");
  }
}

// A fill whose first frame comes after its last fills nothing, even at frames before the track,
// and loading goes on; the group set takes members up to 265, and a move still moves track 1.
TEST_F(DemoScriptTest, BackwardFillsAndMembersUpTo265AreTakenAsTheyCome) {
  const std::string script =
      "Object(0)\nView(10)\nDelete(20)\n"
      "PowerTo(-3,-5,0,1)\nNumberTo2(0,-4,7,9,0,0)\nClipTo(-1,-2,1,1,1,1,2,2,2,2)\n"
      "MoveTo(-3,-5,1,2,3,4)\nPowerTo(0,2,10,30)\n"
      "Object(1)\nView(0)\nDelete(10)\n"
      "Object(2)\nView(0)\nDelete(10)\nLoad(0,0,0,9,g)\n"
      "Matome(256,1,265,-1)\nMoveTo(0,2,0,0,10,-4)\n";
  ASSERT_TRUE(Load(script));
  const DemoTrack& track = Track(0);
  EXPECT_EQ(Values(track.power, 5), (std::vector<int>{10, 20, 30, 30, 64}));
  EXPECT_EQ(Values(track.number, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Values(track.x, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Values(track.clip_left, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Values(track.clip_bottom, 3), (std::vector<int>{480, 480, 480}));
  EXPECT_EQ(Values(Track(1).x, 4), (std::vector<int>{0, 5, 10, 0}));
  EXPECT_EQ(Values(Track(1).y, 4), (std::vector<int>{0, -2, -4, 0}));
}

// An eased group move adds DemoEase of the group's own operands to each member, x and y alike
// (no constant-speed split for a group): a = b = 0 is t^2 (3 - 2t) of the change; a = -200000,
// b = 3 steps 3 every 2 frames up to its end, and a negative change starts at its end.
TEST_F(DemoScriptTest, AnEasedGroupMoveAddsTheCurveToItsMembers) {
  struct Case {
    const char* move;
    std::vector<int> x, y;
  };
  const Case cases[] = {
      {"MoveTo2(0,4,0,0,100,-40,0,0)", {0, 15, 50, 84, 100, 0}, {0, -6, -20, -33, -40, 0}},
      {"MoveTo2(0,4,0,0,5,-40,-200000,3)", {0, 1, 3, 4, 5, 0}, {-40, -40, -40, -40, -40, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(std::string(kGroupOfObjectOne) + c.move)) << c.move;
    EXPECT_EQ(Values(Track(1).x, 6), c.x) << c.move;
    EXPECT_EQ(Values(Track(1).y, 6), c.y) << c.move;
    EXPECT_EQ(Values(Track(1).clip_left, 6), c.x) << c.move;
    EXPECT_EQ(Values(Track(0).x, 6), (std::vector<int>(6, 0))) << c.move;
  }
}

// After a command, the comparison goes on with the last operand read: a cue named "Seek" runs
// Seek. Spaces drop out of tokens; unknown tokens are skipped; a script starting "BI" is binary.
TEST_F(DemoScriptTest, TokensFollowTheCommandTable) {
  ASSERT_TRUE(Load(std::string("; note\r\nL a s t ( 77 )\r\nPlay(1,2,3,4,Seek,9)\r\n")));
  EXPECT_EQ(player_.end_frame, 77u);
  EXPECT_EQ(player_.frame, 9u);
  EXPECT_EQ(player_.cues[1].name, "Seek");
  EXPECT_FALSE(Load(std::string("BILast(5)")))
      << "read as binary: its first opcode is out of range";
}

// "Seek" and "Last" keep the low 16 bits of their frames; a load empties the names of cue slots
// 0 to 2 and no others.
TEST_F(DemoScriptTest, SeekAndLastKeepTheirLow16BitsAndALoadEmptiesThreeCueNames) {
  ASSERT_TRUE(Load(std::string("Play(2,0,1,0,two)\nPlay(3,0,1,0,three)\n")));
  ASSERT_TRUE(Load(std::string("Seek(65541)\nLast(131084)\n")));
  EXPECT_EQ(player_.frame, 5u);
  EXPECT_EQ(player_.end_frame, 12u);
  EXPECT_EQ(player_.cues[2].name, "");
  EXPECT_EQ(player_.cues[3].name, "three");
}

// "Object" ends the "Loop" of the track before it: the next track's eased number fill is not
// repeated.
TEST_F(DemoScriptTest, ANewObjectTrackStartsWithoutLoop) {
  CutsceneScriptWriter w;
  w.Add("Object", {0}).Add("Loop", {1}).Add("Object", {1}).Add("View", {0}).Add("Delete", {9});
  w.Add("NumberTo2", {0, 3, 10, 40, 100, 100});
  ASSERT_TRUE(Load(w.Text()));
  EXPECT_EQ(Values(Track(1).number, 6), (std::vector<int>{10, 20, 30, 40, 40, 0}));
}

TEST_F(DemoScriptTest, DamagedScriptsAreRefused) {
  const std::string track = "Object(0)\nView(0)\nDelete(9)\n";
  const std::string cases[] = {
      "Object(240)",
      "Object(-1)",
      "Play(16,0,1,0,x)",
      "Play(0,0,1,0,abcdefghijklmnopqrst)",  // 20 characters
      "Device(-1,CD,x,0)",
      "Device(0,CD," + std::string(120, 'd') + ",0)",
      std::string(255, 'x'),
      "MoveTo(0,4,0,0,1,1)",  // before any Delete
      "Object(3)\nPowerTo(0,4,0,1)",
      track + "MoveTo(-1,4,0,0,1,1)",
      track + "NumberTo2(-4,0,0,1,0,0)",
      track + "Load(0,0,3,0,a)",
      track + "Load(0,0,0,0," + std::string(30, 'n') + ")",
      track + "LoadBat(0,0,0%04d.,0,100)",
      track + "LoadBat(0,0,0%04d.,-1,3)",
      track + "LoadBat(0,0,%s,0,3)",
      track + "LoadBat2(0,0,0%04d%d.,0,3,1)",
      "View(10)\nDelete(9)",
      "View(0)\nDelete(65525)",
      "View(-1)\nDelete(3)",
      "Matome(1,266,-1)",
      "Matome(1,-2,-1)",
  };
  for (const std::string& text : cases) {
    DemoPlayer player;
    ASSERT_TRUE(player.Open(false, 0, 4));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.LoadScriptBytes(TextBytes(text), "ZR3_DT07.W")) << text;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("zr3: cut-scene script ZR3_DT07.W: ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_TRUE(Load(std::string("View(0)\nDelete(65524)"))) << "the largest track";
}

TEST_F(DemoScriptTest, DamagedBinaryScriptsAreRefused) {
  CutsceneScriptWriter w = OneTrack();
  w.Add("Load", {0, 0, 0, 0, "pic"});
  const Bytes good = *w.Binary();
  ASSERT_TRUE(Load(good));
  Bytes bad_opcode = good;
  bad_opcode.insert(bad_opcode.end(), {22, 0, 0, 0});
  Bytes zero_opcode = good;
  zero_opcode.insert(zero_opcode.end(), {0, 0, 0, 0});
  Bytes long_name = good;
  long_name[long_name.size() - 8] = 30;  // the name's length
  Bytes huge_name = good;
  huge_name[good.size() - 5] = 0x80;
  const Bytes cases[] = {
      bad_opcode,
      zero_opcode,
      long_name,
      huge_name,
      Bytes(good.begin(), good.end() - 1),
      Bytes(good.begin(), good.end() - 5),
  };
  for (const Bytes& bytes : cases) {
    DemoPlayer player;
    ASSERT_TRUE(player.Open(false, 0, 4));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.LoadScriptBytes(bytes, "b"));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace
}  // namespace zr3
