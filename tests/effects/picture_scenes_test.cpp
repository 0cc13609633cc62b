// A picture scene run by the picture-scene opcode from archive entries: the window, its pan and
// the story text at chosen frames, the close on confirm, and a scene whose pictures are missing.
#include "effects/scenes/picture_scenes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_opcodes.h"
#include "effects/script_effects.h"
#include "engine/archive.h"
#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "field/script/script.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/pages.h"
#include "tests/support/recording_bgm.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using tools::Bytes;
using tools::PictureData;

template <typename F>
PictureData MakePicture(uint32_t width, uint32_t height, F f) {
  PictureData p = tools::PlainPicture(width, height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      p.pixels[y * width + x] = static_cast<uint8_t>(f(static_cast<int>(x), static_cast<int>(y)));
    }
  }
  return p;
}

// What the observer keeps of the scene's own frames (those shown in the scene palette, whose
// entry 1 is the first grey of the ink ramp).
struct Seen {
  int scene_frames = 0;
  int restart_at = -1;           // the scene frame after which the display is "lost"
  std::vector<uint8_t> top_row;  // window row 0 of each scene frame
  std::vector<uint32_t> frame_times;
  std::map<int, std::vector<uint8_t>> kept;
  std::vector<uint8_t> last;
  uint8_t frame_pixel = 0;
  std::vector<uint8_t> light4;  // light row 4 of the scene palette
  std::vector<platform::PaletteEntry> first_palette;
};
Seen* Watch = nullptr;
const int kKeptFrames[] = {0, 1, 10, 16, 41};

void Observe(const platform::headless::PresentRecord& r) {
  if (r.palette[1].red != 76 || r.palette[1].green != 76) return;
  if (Watch->scene_frames == 0) {
    Watch->frame_pixel = ScreenPicture[8 + 320 * 640 + 121];
    Watch->light4.assign(RemapTables[4].begin(), RemapTables[4].end());
    Watch->first_palette = r.palette;
  }
  for (int k : kKeptFrames) {
    if (Watch->scene_frames == k) Watch->kept[k] = r.pixels;
  }
  Watch->last = r.pixels;
  Watch->frame_times.push_back(r.time_ms);
  Watch->top_row.push_back(r.pixels[80 * 640 + 320]);
  if (Watch->scene_frames == Watch->restart_at) DemoRestartFlag = 1;
  ++Watch->scene_frames;
}

class PictureSceneTest : public TempDirTest {
  SavedEngineGlobals saved_engine_;
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::UseFakeGlyphs(true);
    platform::BackendOptions options;
    options.kept_presents = 4;
    ASSERT_TRUE(StartHeadless(options));
    ASSERT_TRUE(AllocWorkAreas());
    HardwareFlag = 0;
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    ResetBlendTable();
    platform::SetProgramDirectory(dir_);
    InstallEffectHooks();
    CurrentState = GameState{};
    content_ = tools::MinimalStartUpContent();
    content_.frames[2] = tools::PlainPicture(640, 480, 40);
    // Mask: columns 0..9 leave the screen, 10..19 darken by 3, the rest show the scene.
    content_.more[0x901C] = tools::PictureEntry(MakePicture(400, 200, [](int x, int) {
      return x < 10 ? 0 : x < 20 ? 3 : 15;
    }));
    // Text: ink 9 in every fortieth column of every row.
    content_.more[0x9021] =
        tools::PictureEntry(MakePicture(400, 400, [](int x, int) { return x % 40 == 0 ? 9 : 0; }));
    content_.more[0x9015] =
        tools::PictureEntry(MakePicture(400, 300, [](int, int y) { return 20 + y % 100; }));
    watch_ = std::make_unique<Seen>();
    Watch = watch_.get();
    platform::headless::SetPresentObserver(Observe);
  }
  void TearDown() override {
    platform::headless::SetPresentObserver(nullptr);
    detail::ForgetArchiveIndexes();  // their tables go with the work areas
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
    TempDirTest::TearDown();
  }

  void Install() {
    ASSERT_TRUE(tools::WriteStartUpData(dir_, content_));
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
  }

  // "PictureScene scene", then a mark that the script went on.
  bool RunScene(uint8_t scene) {
    tools::ScriptAssembler as;
    as.Op("PictureScene", {scene});
    as.Op("Expr", {tools::Expr().Ref32(0x2D0).Imm(1).Op(tools::ExprOp::Set)});
    as.End();
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    RunScriptAt(0);
    return CurrentState.U32(0x2D0) == 1;
  }

  static uint8_t At(const std::vector<uint8_t>& page, int x, int y) {
    return page.at(static_cast<size_t>(y * 640 + x));
  }

  tools::StartUpContent content_;
  std::unique_ptr<Seen> watch_;
  std::unique_ptr<ScriptBlock> block_;
};

TEST_F(PictureSceneTest, SceneOnePansUpWavesItsLinesInAndClosesOnConfirm) {
  Install();
  ASSERT_TRUE(Script(Presses(Press(60000, "return"), Press(70000, "return"))));
  ASSERT_TRUE(RunScene(1));
  EXPECT_EQ(GetGameMode(), 1u);

  // 621 frames of text commands; the end command closes on the first confirm.
  EXPECT_GT(Watch->scene_frames, 621);
  ASSERT_EQ(Watch->kept.size(), 5u);
  const uint8_t frame = Watch->frame_pixel;

  // The view starts at row 90 and moves up a row every second frame: row 89 in frames 0 and 1,
  // row 81 in frame 16.
  for (int y : {0, 57, 199}) {
    SCOPED_TRACE(testing::Message() << "window row " << y);
    EXPECT_EQ(At(Watch->kept[0], 320, 80 + y), 20 + (89 + y) % 100);
    EXPECT_EQ(At(Watch->kept[1], 320, 80 + y), 20 + (89 + y) % 100);
    EXPECT_EQ(At(Watch->kept[16], 320, 80 + y), 20 + (81 + y) % 100);
    EXPECT_EQ(At(Watch->last, 320, 80 + y), 20 + y % 100) << "at row 0 in the end";
    EXPECT_EQ(At(Watch->kept[16], 125, 80 + y), frame) << "mask 0 leaves the frame picture";
    EXPECT_EQ(At(Watch->kept[16], 135, 80 + y), Watch->light4[20 + (81 + y) % 100]);
  }

  // Frames 0 to 9 pause; frame 10 waves the first line in at an offset of trunc(sin(0.1) x 15)
  // = 1 in ink 1; by frame 41 it has settled on the text.
  EXPECT_EQ(At(Watch->kept[0], 121, 320), frame);
  EXPECT_EQ(At(Watch->kept[10], 121, 320), 1);
  EXPECT_EQ(At(Watch->kept[10], 161, 320), 1);
  EXPECT_EQ(At(Watch->kept[10], 120, 320), frame);
  EXPECT_EQ(At(Watch->kept[41], 120, 320), 9);
  EXPECT_EQ(At(Watch->kept[41], 121, 320), frame);
  EXPECT_EQ(At(Watch->kept[41], 120, 342), frame) << "the second line is not yet there";
  // The closing block over the wiped rows.
  EXPECT_EQ(At(Watch->last, 120, 320), 9);
  EXPECT_EQ(At(Watch->last, 120, 419), 9);
  EXPECT_EQ(At(Watch->last, 121, 320), frame);
  EXPECT_EQ(At(Watch->last, 120, 420), frame);
}

// Each illustrated scene loads the shared mask, its own text and scene pictures and plays its own
// music: with only those three entries in the archive the scene shows its picture (uniform 40 +
// scene, rows from 290 transparent for scene 6's glow) in the scene palette. The scene is cut
// short by a lost display after its first frame.
TEST_F(PictureSceneTest, EachSceneTakesItsOwnPicturesMusicAndPalette) {
  RecordingBgm bgm;
  const CurrentBgmAs current(bgm);
  SavedGlobal<int32_t> saved_mode(BgmMode);
  BgmMode = 1;
  const struct {
    int text, picture;
    const char* music;  // nullptr: none
  } rows[8] = {{0x9020, 0x9014, "play 89"}, {0x9021, 0x9015, "play 25"},
               {0x9022, 0x9016, "play 89"}, {0x9023, 0x9017, "play 89"},
               {0x9024, 0x9018, "play 89"}, {0x9025, 0x9019, nullptr},
               {0x9026, 0x901A, nullptr},   {0x9027, 0x901B, "play 89"}};
  for (int scene = 0; scene < 8; ++scene) {
    SCOPED_TRACE(testing::Message() << "scene " << scene);
    for (int entry = 0x9014; entry <= 0x9027; ++entry) {
      if (entry != 0x901C) content_.more.erase(entry);
    }
    const auto value = static_cast<uint8_t>(40 + scene);
    PictureData picture =
        MakePicture(400, 1100, [&](int, int y) { return scene == 6 && y >= 290 ? 16 : value; });
    // Two scene colours, so that the light tables append only a few blends from entry 128.
    for (int i = 16; i < 127; ++i) picture.SetColour(i, 10, 20, 30);
    picture.SetColour(127, 200, 150, 100);
    content_.more[rows[scene].picture] = tools::PictureEntry(picture);
    content_.more[rows[scene].text] = tools::PictureEntry(tools::PlainPicture(400, 400, 0));
    Install();
    CurrentState.SetU32(GameState::kSystemFlags, 0x02);  // music on
    bgm.calls.clear();
    *Watch = Seen{};
    Watch->restart_at = 0;
    RunIllustratedScene(scene);
    DemoRestartFlag = 0;

    const std::vector<std::string> plays(rows[scene].music ? 1 : 0,
                                         rows[scene].music ? rows[scene].music : "");
    EXPECT_EQ(bgm.calls, plays);
    ASSERT_GE(Watch->scene_frames, 1);
    EXPECT_EQ(At(Watch->kept[0], 120 + 300, 80 + 10), value);
    const std::vector<platform::PaletteEntry>& pal = Watch->first_palette;
    ASSERT_EQ(pal.size(), 256u);
    const auto grey = [&pal](int i) {
      return std::vector<int>{pal[i].red, pal[i].green, pal[i].blue};
    };
    // The ink ramp 12 k + 64 for k = 1 .. 15; the greys 3 j from entry 128 (its first entries
    // taken by the light tables' blends); the picture's colours.
    EXPECT_EQ(grey(1), (std::vector<int>{76, 76, 76}));
    EXPECT_EQ(grey(15), (std::vector<int>{244, 244, 244}));
    EXPECT_EQ(grey(140), (std::vector<int>{36, 36, 36}));
    EXPECT_EQ(grey(207), (std::vector<int>{237, 237, 237}));
    EXPECT_EQ(grey(16), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(grey(127), (std::vector<int>{200, 150, 100}));
  }
}

// Scene 6 runs its 579 frames of text, one every 3 x 17 ms, and when the player closes it the
// four stone slots of member 1 are empty; members 0 and 2 keep theirs.
TEST_F(PictureSceneTest, SceneSixPacesItsFramesAndEmptiesMemberOnesStonesAtItsEnd) {
  content_.more[0x9026] = tools::PictureEntry(tools::PlainPicture(400, 400, 0));
  content_.more[0x901A] = tools::PictureEntry(MakePicture(400, 700, [](int, int) { return 46; }));
  Install();
  for (size_t member = 0; member < 3; ++member) {
    for (size_t k = 0; k < GameState::kGemSlotCount; ++k) {
      CurrentState.SetU32(GameState::GemSlot(member, k), static_cast<uint32_t>(180 + k));
    }
  }
  ASSERT_TRUE(Script(Presses(Press(60000, "return"), Press(70000, "return"))));
  ASSERT_TRUE(RunScene(6));
  // 8 lines of 42 frames, 3 groups of 5 pauses and a 17-frame wipe, the closing 42.
  EXPECT_GT(Watch->scene_frames, 579);
  const std::vector<uint32_t>& t = Watch->frame_times;
  ASSERT_GT(t.size(), 579u);
  // The frame timer's 3 x 17 ms, and the few virtual milliseconds the headless clock's polls
  // between its end and its restart cost.
  for (size_t i = 1; i < 579; ++i) {
    ASSERT_GE(t[i] - t[i - 1], 51u) << "frame " << i;
    ASSERT_LE(t[i] - t[i - 1], 54u) << "frame " << i;
  }
  for (size_t k = 0; k < GameState::kGemSlotCount; ++k) {
    SCOPED_TRACE(testing::Message() << "slot " << k);
    EXPECT_EQ(CurrentState.U32(GameState::GemSlot(0, k)), 180 + k);
    EXPECT_EQ(CurrentState.U32(GameState::GemSlot(1, k)), 0u);
    EXPECT_EQ(CurrentState.U32(GameState::GemSlot(2, k)), 180 + k);
  }
}

// A display lost in frame 5 (the view at row 87) ends the run at once; the scene starts again
// from its start position (row 89 in its first frame) and runs to its end.
TEST_F(PictureSceneTest, ALostDisplayStartsTheSceneAgainFromItsStart) {
  Install();
  Watch->restart_at = 5;
  ASSERT_TRUE(Script(Presses(Press(70000, "return"), Press(80000, "return"))));
  ASSERT_TRUE(RunScene(1));
  const std::vector<uint8_t>& top = Watch->top_row;
  ASSERT_GT(top.size(), 7u);
  EXPECT_EQ(top[5], 20 + 87);
  EXPECT_EQ(top[6], 20 + 89) << "the first frame of the second run";
  EXPECT_EQ(top[7], 20 + 89);
  EXPECT_GT(Watch->scene_frames, 6 + 621);
  EXPECT_EQ(top.back(), 20);
  EXPECT_EQ(DemoRestartFlag, 0);
}

TEST_F(PictureSceneTest, SceneEightPlaysTheLoopedCutSceneAndLeavesABlankPicture) {
  content_.frames[1] = tools::PlainPicture(640, 480, 40);
  Install();
  ASSERT_TRUE(RunScene(8));
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(Watch->scene_frames, 0);
  const uint32_t header[2] = {640, 480};
  EXPECT_EQ(std::memcmp(ScreenPicture, header, 8), 0);
  for (size_t i = 0; i < 640 * 480; ++i) ASSERT_EQ(ScreenPicture[8 + i], 0) << i;
}

// What the opcode has done by the time its scene starts, as a stand-in for every scene sees it.
struct SceneStart {
  int runs = 0;
  std::vector<std::string> music;
  uint32_t game_mode = 0;
  uint8_t picture = 0;  // the screen picture's first pixel
};
SceneStart Started;
const RecordingBgm* SceneMusic = nullptr;
void StandInScene() {
  ++Started.runs;
  Started.music = SceneMusic->calls;
  Started.game_mode = GetGameMode();
  Started.picture = ScreenPicture[8];
}
std::vector<uint8_t> FirstPresent;
void KeepFirstPresent(const platform::headless::PresentRecord& r) {
  if (FirstPresent.empty()) FirstPresent = r.pixels;
}

// The music player of the scene-number test: it also keeps both pages as they stand when the
// opcode waits for the music fade.
class PagesAtTheWait : public RecordingBgm {
 public:
  void WaitFade() override {
    RecordingBgm::WaitFade();
    shown = SurfacePage(0);
    back = SurfacePage(1);
  }
  Page shown;
  Page back;
};

// Every scene number the opcode's byte takes: scene 8 fades the music over 1,200 ms, 5 and 6 keep
// it, all others fade it over 1,800 ms, and the fade has ended before the scene starts. Scene 5
// first blanks the play view of the shown frame (fill 47), the rest of the frame kept, and copies
// that frame into the back buffer, which page flipping has just swapped with the page shown
// before. Pictures: the field frame 70, the scene frame 80 (values the colour conversion keeps).
TEST_F(PictureSceneTest, TheSceneNumberChoosesTheMusicFadeAndSceneFiveBlanksTheViewFirst) {
  PagesAtTheWait bgm;
  struct PutBack {
    BgmPlayer* player = CurrentBgm;
    std::array<PictureScene, kPictureScenes> scenes = PictureSceneTable;
    ~PutBack() {
      CurrentBgm = player;
      PictureSceneTable = scenes;
      SceneMusic = nullptr;
    }
  } put_back;
  CurrentBgm = &bgm;
  SceneMusic = &bgm;
  PictureSceneTable.fill(StandInScene);
  content_.frames[1] = tools::PlainPicture(640, 480, 70);
  content_.frames[2] = tools::PlainPicture(640, 480, 80);
  Install();
  platform::headless::SetPresentObserver(KeepFirstPresent);

  struct Case {
    uint8_t scene;
    const char* fade;  // nullptr: the music goes on
    int runs;
  };
  const Case cases[] = {{0, "fade -1 1800", 1}, {1, "fade -1 1800", 1},  {2, "fade -1 1800", 1},
                        {3, "fade -1 1800", 1}, {4, "fade -1 1800", 1},  {5, nullptr, 1},
                        {6, nullptr, 1},        {7, "fade -1 1800", 1},  {8, "fade -1 1200", 1},
                        {9, "fade -1 1800", 0}, {255, "fade -1 1800", 0}};
  for (const bool flipping : {false, true}) {
    Settings.Flip = flipping ? 0 : 1;
    HardwareFlag = flipping ? 1 : 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "scene " << int{c.scene}
                                      << (flipping ? ", page flipping" : ", copy presents"));
      bgm.calls.clear();
      Started = SceneStart{};
      FirstPresent.clear();
      ViewMode = 0;
      SetGameMode(1);
      LockSurface(1);
      for (int y = 0; y < 480; ++y) std::memset(LockedBits + y * LockedPitch, 9, 640);
      UnlockSurface();

      ASSERT_TRUE(RunScene(c.scene));
      std::vector<std::string> music;
      if (c.fade != nullptr) music.emplace_back(c.fade);
      music.emplace_back("wait");
      EXPECT_EQ(bgm.calls, music);
      EXPECT_EQ(Started.runs, c.runs);
      if (c.runs > 0) {
        EXPECT_EQ(Started.music, music);
        EXPECT_EQ(Started.game_mode, 3u);
        EXPECT_EQ(Started.picture, 80);
      }
      EXPECT_EQ(GetGameMode(), 1u);
      EXPECT_EQ(ScreenPicture[8], c.scene == 8 ? 80 : 70) << "the field frame is back after it";

      const bool front_page = c.scene == 5;
      EXPECT_EQ(ViewMode, front_page ? 8u : 0u);
      ASSERT_EQ(FirstPresent.size(), 640u * 480u);
      EXPECT_EQ(At(FirstPresent, 32, 16), front_page ? 47 : 80);
      EXPECT_EQ(At(FirstPresent, 607, 367), front_page ? 47 : 80);
      EXPECT_EQ(At(FirstPresent, 31, 16), front_page ? 9 : 80);
      EXPECT_EQ(At(FirstPresent, 320, 368), front_page ? 9 : 80) << "the panels stay";
      if (front_page) {
        ASSERT_EQ(bgm.back.size(), 640u * 480u);
        EXPECT_EQ(At(bgm.shown, 32, 16), 47);
        EXPECT_EQ(At(bgm.shown, 320, 368), 9);
        EXPECT_TRUE(SamePage(bgm.shown, bgm.back)) << "the back buffer holds the front page";
      }
    }
  }
}

TEST_F(PictureSceneTest, AMissingPictureIsReportedAndTheScriptGoesOn) {
  content_.more.erase(0x9021);
  Install();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunScene(1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("0x9021"), std::string::npos) << err;
  EXPECT_EQ(Watch->scene_frames, 0);
  EXPECT_EQ(GetGameMode(), 1u);
}

TEST_F(PictureSceneTest, APictureLargerThanItsBufferIsRefused) {
  // A mask whose header claims 400 x 1000 pixels, more than the scratch before the play-view
  // save holds, over one row of pixels.
  PictureData mask = tools::PlainPicture(400, 1, 15);
  mask.height = 1000;
  content_.more[0x901C] = tools::PictureEntry(mask);
  Install();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunScene(1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("larger than its buffer"), std::string::npos) << err;
  EXPECT_EQ(Watch->scene_frames, 0);

  // A stream longer than the buffer is cut off by the decoder.
  content_.more[0x901C] = tools::PictureEntry(MakePicture(640, 480, [](int, int) { return 15; }));
  Install();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunScene(1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("0x901C cannot be read"),
            std::string::npos);
  EXPECT_EQ(Watch->scene_frames, 0);
}

}  // namespace
}  // namespace zr3
