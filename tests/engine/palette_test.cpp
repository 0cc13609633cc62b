/*
 * Runs the palette effects on the headless backend, which records each upload with its time, and
 * checks both the palettes in memory and what reached the screen. BasePalette holds the true
 * colours and WorkPalette the faded or tinted ones that are uploaded; PaletteLevel, from 0 for
 * black to 16 for full colour, carries the state of a range fade from one call to the next. The
 * fixture starts the backend, then the drawing, sets known colours, copies them to WorkPalette and
 * clears the records, so a test counts its own uploads only.
 */
#include "engine/palette.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "state/battle_state.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/palette_values.h"

namespace zr3 {
namespace {

// Changes the colour and leaves the flags. WorkPalette keeps the old colour until it is reset or
// an effect works it out again.
void SetBase(int i, Rgb3 c) {
  BasePalette[i].red = static_cast<uint8_t>(c.r);
  BasePalette[i].green = static_cast<uint8_t>(c.g);
  BasePalette[i].blue = static_cast<uint8_t>(c.b);
}

// The live list, not a copy: it grows with each upload and is emptied by ClearRecords, so a
// reference to one record shouldn't be held across an effect.
const std::vector<platform::headless::PaletteRecord>& Uploads() {
  return platform::headless::PaletteUploads();
}

// Entry i as the upload record shows it (uploads start at entry 1).
Rgb3 Uploaded(const platform::headless::PaletteRecord& rec, int i) {
  // Entry 20 is at index 19. at() throws for an entry the upload doesn't hold, such as 255 in an
  // upload of 1..254.
  return Of(rec.entries.at(i - rec.first));
}

class PaletteTest : public ::testing::Test {
  SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    Settings.Flip = 1;
    Settings.Frame = 0;
    HardwareFlag = 1;
    ASSERT_TRUE(InitDraw());
    // Entries 0 and 255 keep what InitDraw gave them. Neighbours differ, so an effect that is one
    // entry off shows.
    for (int i = 1; i < 255; ++i) SetBase(i, {i, 255 - i, (i * 7) % 256});
    // Entries 20 and 100 share a colour on purpose: 100 lies in the range 96..111 that some tints
    // leave out, 20 doesn't.
    SetBase(20, {200, 100, 57});
    SetBase(100, {200, 100, 57});
    ResetWorkPalette();
    platform::headless::ClearRecords();
  }
  void TearDown() override {
    ReleaseDraw();
    platform::StopBackend();
  }
};

TEST_F(PaletteTest, InitPaletteStartsBlackWithWhiteTopAndNeutralBlendTable) {
  // SetUp has overwritten the starting colours, so the drawing is started again to get them back.
  ReleaseDraw();
  ASSERT_TRUE(InitDraw());
  EXPECT_EQ(Of(BasePalette[0]), (Rgb3{0, 0, 0}));
  EXPECT_EQ(Of(BasePalette[128]), (Rgb3{0, 0, 0}));
  EXPECT_EQ(Of(BasePalette[255]), (Rgb3{255, 255, 255}));
  EXPECT_EQ(WorkPalette[0].flags, kEntryExplicit);
  EXPECT_EQ(WorkPalette[255].flags, kEntryExplicit);
  EXPECT_EQ(WorkPalette[1].flags, kEntryReserved | kEntryNoCollapse);
  EXPECT_EQ(WorkPalette[253].flags, kEntryReserved | kEntryNoCollapse);
  EXPECT_EQ(PaletteLevel, 0);
  // The index is row * 256 + column. Row 5 gives its own number, while row 16 gives the column.
  EXPECT_EQ(BlendTable[5 * 256 + 9], 5);
  EXPECT_EQ(BlendTable[16 * 256 + 9], 9);
}

// The division truncates: at level 15, 100 * 15 / 16 = 93.75 gives 93 and 7 * 15 / 16 gives 6.
TEST_F(PaletteTest, FadePaletteRangeIsBaseTimesLevelOverSixteen) {
  SetBase(30, {255, 100, 7});
  const struct {
    int level;
    Rgb3 expected;
  } cases[] = {
      {0, {0, 0, 0}}, {1, {15, 6, 0}}, {8, {127, 50, 3}}, {15, {239, 93, 6}}, {16, {255, 100, 7}},
  };
  for (const auto& c : cases) {
    WorkPalette[30].flags = 0x55;
    FadePaletteRange(30, 1, c.level);
    EXPECT_EQ(Of(WorkPalette[30]), c.expected) << "level " << c.level;
    EXPECT_EQ(WorkPalette[30].flags, 0x55);
  }
  // The arguments are first entry, count and level, so a count of 1 at entry 29 must leave 30 as
  // the last case set it.
  FadePaletteRange(29, 1, 0);
  EXPECT_NE(Of(WorkPalette[30]), (Rgb3{0, 0, 0}));
  EXPECT_EQ(Of(WorkPalette[31]), Of(BasePalette[31]));
}

TEST_F(PaletteTest, FullFadesUploadOncePerStepAndEndAtTheBaseColours) {
  // A plain fade shows levels 0 to 16, both ends included, which makes 17 uploads; a smooth one
  // shows 48 steps and its start, 49. A start of 17 is past the top level, so nothing is shown.
  const struct {
    const char* name;
    std::function<void()> run;
    size_t uploads;
    Rgb3 first_20, last_20;
  } cases[] = {
      {"FadeOut(0)", [] { FadeOut(0); }, 17, {200, 100, 57}, {0, 0, 0}},
      {"FadeIn(0)", [] { FadeIn(0); }, 17, {0, 0, 0}, {200, 100, 57}},
      {"FadeIn(17)", [] { FadeIn(17); }, 0, {}, {}},
      {"FadeOut(17)", [] { FadeOut(17); }, 0, {}, {}},
      {"FadeOutToBlackSmooth", [] { FadeOutToBlackSmooth(); }, 49, {200, 100, 57}, {0, 0, 0}},
      {"FadeInFromBlackSmooth", [] { FadeInFromBlackSmooth(); }, 49, {0, 0, 0}, {200, 100, 57}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::headless::ClearRecords();
    c.run();
    ASSERT_EQ(Uploads().size(), c.uploads);
    // front() and back() below need at least one upload.
    if (c.uploads == 0) continue;
    for (const auto& rec : Uploads()) {
      EXPECT_EQ(rec.first, 1);
      EXPECT_EQ(rec.entries.size(), 254u);
    }
    EXPECT_EQ(Uploaded(Uploads().front(), 20), c.first_20);
    EXPECT_EQ(Uploaded(Uploads().back(), 20), c.last_20);
  }
  // The last case faded in, so every entry must be back at its base colour, with no rounding left
  // over.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Of(WorkPalette[i]), Of(BasePalette[i])) << i;
  // Half way through the smooth fade the colours are half the base, truncated.
  FadeOutToBlackSmooth();
  // Drops the uploads of the fade-out, so index 24 is step 24 of 48 in the fade-in. There 57 * 24
  // / 48 = 28.5 gives 28.
  platform::headless::ClearRecords();
  FadeInFromBlackSmooth();
  EXPECT_EQ(Uploaded(Uploads()[24], 20), (Rgb3{100, 50, 28}));
}

// Each timed effect paces its steps by its own timer: two uploads lie at least that timer apart
// and, with the wait for the vertical blank (and a few ms the virtual clock spends on reading
// itself), less than one display frame more.
TEST_F(PaletteTest, TimedEffectsPaceEachUploadByTheirTimer) {
  // One display frame of 17 ms and 2 ms for the clock. With a timer of 34 ms a gap may be 34 to 52
  // ms.
  constexpr uint32_t kSlack = 17 + 2;
  const struct {
    const char* name;
    std::function<void()> run;
    int start_level;
    uint32_t timer_ms;
  } cases[] = {
      {"FadeOut(0)", [] { FadeOut(0); }, 16, 34},  // the frame timer for 1 frame: 2 x 17 ms
      {"FadeIn(0)", [] { FadeIn(0); }, 16, 34},
      {"FadeOutRange", [] { FadeOutRange(16, 192, 0); }, 16, 51},  // 2 frames: 3 x 17 ms
      {"FadeInRange", [] { FadeInRange(16, 192); }, 0, 51},
      {"FlashWhiteIn", [] { FlashWhiteIn(); }, 16, 80},  // timer C for 5 x 16 ms
      {"FlashWhiteOut", [] { FlashWhiteOut(); }, 16, 80},
      {"FlashToColor", [] { FlashToColor(Rgb(0, 0, 255)); }, 16, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The range fades start from the stored level. Left at the level where the case before ended,
    // a fade could have too few steps to measure.
    PaletteLevel = c.start_level;
    platform::headless::ClearRecords();
    c.run();
    ASSERT_GT(Uploads().size(), 3u);
    for (size_t k = 1; k < Uploads().size(); ++k) {
      const uint32_t gap = Uploads()[k].time_ms - Uploads()[k - 1].time_ms;
      EXPECT_GE(gap, c.timer_ms) << "upload " << k;
      EXPECT_LT(gap, c.timer_ms + kSlack) << "upload " << k;
    }
  }
  // The smooth fades upload at a vertical blank inside each of their 48 steps of 32 ms (timer C
  // for 2), so only the whole run is bounded.
  for (auto run : {FadeOutToBlackSmooth, FadeInFromBlackSmooth}) {
    platform::headless::ClearRecords();
    run();
    ASSERT_EQ(Uploads().size(), 49u);
    const uint32_t total = Uploads().back().time_ms - Uploads().front().time_ms;
    // The bounds come to 1536 ms and 1649 ms for the 48 steps.
    EXPECT_GE(total, 48u * 32u);
    EXPECT_LT(total, 48u * (32u + 2u) + 17u);
  }
}

TEST_F(PaletteTest, RangeFadesStepFromTheStoredLevel) {
  PaletteLevel = 4;
  FadeOutRange(16, 192, 8);  // raises the level to 8 and shows that one level
  EXPECT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(PaletteLevel, 8);
  EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{100, 50, 28}));
  EXPECT_EQ(Of(WorkPalette[15]), Of(BasePalette[15]));

  platform::headless::ClearRecords();
  FadeInRange(16, 192);
  // Levels 8 to 16, both ends included: the level the screen already shows is uploaded once more.
  EXPECT_EQ(Uploads().size(), 9u);
  EXPECT_EQ(PaletteLevel, 16);

  platform::headless::ClearRecords();
  FadeOutRange(16, 192, 0);
  EXPECT_EQ(Uploads().size(), 17u);
  EXPECT_EQ(PaletteLevel, 0);

  // Above the top level there is no step left to take, so the fade ends without an upload.
  PaletteLevel = 17;
  platform::headless::ClearRecords();
  FadeInRange(16, 192);
  EXPECT_TRUE(Uploads().empty());
}

TEST_F(PaletteTest, TintsTruncateAndLeaveTheReservedColoursAlone) {
  const Colour target = Rgb(255, 0, 10);
  // The factor is held to 0..1, so -1 acts as 0 and 2 as 1. At 0.25 red is 200 + 55 / 4 = 213.75,
  // cut to 213, and blue 57 - 47 / 4 = 45.25, cut to 45.
  const struct {
    double f;
    Rgb3 expected;
  } cases[] = {
      {-1.0, {200, 100, 57}}, {0.0, {200, 100, 57}}, {0.25, {213, 75, 45}}, {0.5, {227, 50, 33}},
      {0.75, {241, 25, 21}},  {1.0, {255, 0, 10}},   {2.0, {255, 0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "f " << c.f);
    // The TintPaletteRangeAll call of the case before has tinted entry 100, so it must be restored
    // before it can prove that TintPaletteRange leaves it alone.
    ResetWorkPalette();
    TintPaletteRange(16, 192, c.f, target);
    EXPECT_EQ(Of(WorkPalette[20]), c.expected);
    EXPECT_EQ(Of(WorkPalette[100]), (Rgb3{200, 100, 57}));
    EXPECT_EQ(WorkPalette[100].flags, kEntryReserved | kEntryNoCollapse);
    ResetWorkPalette();
    TintPaletteRangeAll(16, 192, c.f, target);
    EXPECT_EQ(Of(WorkPalette[100]), c.expected);
  }
  ResetWorkPalette();
  TintPaletteRange(16, 192, 1.0, target);
  for (int i = 16; i < 208; ++i) {
    if (i < 96 || i > 111) {
      ASSERT_EQ(Of(WorkPalette[i]), (Rgb3{255, 0, 10})) << i;
    }
  }
  EXPECT_EQ(Of(WorkPalette[15]), Of(BasePalette[15]));
  EXPECT_EQ(Of(WorkPalette[208]), Of(BasePalette[208]));
}

// The gap is 96..111 exactly: 95 and 112 take the tint, 96 and 111 keep their base colour,
// except where an operation has no gap (or the time stop opens it).
TEST_F(PaletteTest, TintGapIsNinetySixToOneHundredElevenInclusive) {
  // The luminance tint with scale 0 has the offset as its target.
  const struct {
    const char* name;
    std::function<void()> tint;
    uint32_t time_stop;
    bool gap;
  } cases[] = {
      {"TintPaletteRange", [] { TintPaletteRange(16, 192, 1.0, Rgb(255, 0, 10)); }, 0, true},
      {"TintPaletteRangeAll", [] { TintPaletteRangeAll(16, 192, 1.0, Rgb(255, 0, 10)); }, 0, false},
      {"TintPaletteRangeEx",
       [] { TintPaletteRangeEx(16, 192, 1.0, Rgb(0, 0, 0), Rgb(255, 0, 10)); }, 0, true},
      {"TintPaletteRangeEx in a time stop",
       [] { TintPaletteRangeEx(16, 192, 1.0, Rgb(0, 0, 0), Rgb(255, 0, 10)); }, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorkPalette();
    ExclusiveTurnFrames = c.time_stop;
    c.tint();
    // Cleared at once, since a running time stop also changes what later tints and uploads do.
    ExclusiveTurnFrames = 0;
    // The two ends of the range and both sides of each edge of the gap.
    for (int i : {16, 95, 96, 111, 112, 207}) {
      const bool kept = c.gap && i >= 96 && i <= 111;
      const Rgb3 want = kept ? Of(BasePalette[i]) : Rgb3{255, 0, 10};
      EXPECT_EQ(Of(WorkPalette[i]), want) << "entry " << i;
    }
    EXPECT_EQ(Of(WorkPalette[15]), Of(BasePalette[15]));
    EXPECT_EQ(Of(WorkPalette[208]), Of(BasePalette[208]));
  }
}

TEST_F(PaletteTest, LuminanceTintsMixTowardScaledGrey) {
  SetBase(20, {200, 100, 50});  // luminance (59*200 + 11*100 + 30*50) / 100 = 144
  SetBase(100, {200, 100, 50});
  // The table is made from the base colours, so it has to be built again after they change.
  BuildLumaTable();
  ASSERT_EQ(LumaTable[20], 144u);

  // Target: min(255, offset + scale * 144 / 256) = (10 + 143, 200 + 72, 0 + 0).
  TintPaletteRangeEx(16, 192, 1.0, Rgb(255, 128, 0), Rgb(10, 200, 0));
  EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{153, 255, 0}));
  TintPaletteRangeEx(16, 192, 0.5, Rgb(255, 128, 0), Rgb(10, 200, 0));
  // The mix starts from BasePalette, not from the result of the call before: red is (200 + 153) /
  // 2 = 176 and blue (50 + 0) / 2 = 25, though WorkPalette held (153, 255, 0).
  EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{176, 177, 25}));
  // SetBase gave this entry a blue of 50, but WorkPalette was not reset and the tint passed over
  // it, so it still shows 57.
  EXPECT_EQ(Of(WorkPalette[100]), (Rgb3{200, 100, 57}));  // from SetUp: untouched
  ExclusiveTurnFrames = 5;
  TintPaletteRangeEx(16, 192, 1.0, Rgb(255, 128, 0), Rgb(10, 200, 0));
  ExclusiveTurnFrames = 0;
  EXPECT_EQ(Of(WorkPalette[100]), (Rgb3{153, 255, 0}));

  // Grey = 255 * 144 / 256 = 143; f runs from that grey to the flat colour.
  const struct {
    double f;
    Rgb3 expected;
  } cases[] = {{-0.5, {143, 143, 143}},
               {0.0, {143, 143, 143}},
               {0.5, {71, 199, 71}},
               {1.0, {0, 255, 0}},
               {3.0, {0, 255, 0}}};
  for (const auto& c : cases) {
    // This tint has no gap, so entry 100 changes along with 20. Its f is held to 0..1 as well, and
    // the entry's own hue is lost even at 0.
    TintPaletteRangeFloat(16, 192, c.f, Rgb(0, 255, 0), Rgb(255, 255, 255));
    EXPECT_EQ(Of(WorkPalette[20]), c.expected) << "f " << c.f;
    EXPECT_EQ(Of(WorkPalette[100]), c.expected) << "f " << c.f;
  }
}

TEST_F(PaletteTest, TintTargetMovesEightTenthsAndIsTakenBackAfterSixFrameSteps) {
  for (uint32_t frame_setting : {0u, 2u}) {  // skipped frames count as well
    SCOPED_TRACE(testing::Message() << "Frame " << frame_setting);
    Settings.Frame = frame_setting;
    ResetWorkPalette();
    platform::headless::ClearRecords();
    // (200, 100, 57) + ((0, 255, 10) - it) * 8 / 10, dividing toward zero: (40, 224, 20).
    SetTintTarget(Rgb(0, 255, 10));
    // Blue is 57 - 376 / 10 = 57 - 37 = 20; rounding down instead of toward zero would give 19.
    EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{40, 224, 20}));
    EXPECT_EQ(Of(WorkPalette[15]), Of(BasePalette[15]));
    EXPECT_EQ(Of(WorkPalette[100]), (Rgb3{40, 224, 20}));
    EXPECT_EQ(PaletteCountdown, 6u);
    // SetTintTarget uploads nothing itself. It sets this flag, and the next FrameStep does the
    // upload.
    EXPECT_TRUE(CurrentState.U32(GameState::kSystemFlags) & kPaletteUploadPending);

    FrameStep();
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{40, 224, 20}));
    // Steps 2 to 5 only count down; the tint stays and nothing new is sent.
    for (int step = 2; step <= 5; ++step) FrameStep();
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{40, 224, 20}));
    // The sixth step ends the countdown, puts the base colours back and uploads them. The flag is
    // clear afterwards, so no further upload is waiting.
    FrameStep();
    ASSERT_EQ(Uploads().size(), 2u);
    EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{200, 100, 57}));
    EXPECT_EQ(PaletteLevel, 16);
    EXPECT_EQ(PaletteCountdown, 0u);
    EXPECT_FALSE(CurrentState.U32(GameState::kSystemFlags) & kPaletteUploadPending);
  }
}

TEST_F(PaletteTest, FlashesUploadEachStepThenHoldTheSavedColours) {
  FlashWhiteIn();
  // Steps 0 to 8, the first still showing the plain colours.
  ASSERT_EQ(Uploads().size(), 9u);
  // Step 4 of 8: 200 + 55 * 4 / 8, 100 + 155 * 4 / 8, 57 + 198 * 4 / 8.
  EXPECT_EQ(Uploaded(Uploads()[4], 20), (Rgb3{227, 177, 156}));
  EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{255, 255, 255}));
  EXPECT_EQ(Uploaded(Uploads().back(), 207), (Rgb3{255, 255, 255}));
  // The upload carries entries 1..254, but the flash changes 16..207 only.
  EXPECT_EQ(Uploaded(Uploads().back(), 15), Of(BasePalette[15]));
  EXPECT_EQ(Uploaded(Uploads().back(), 208), Of(BasePalette[208]));
  // The screen stays white while WorkPalette holds the colours; the next upload shows them.
  EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{200, 100, 57}));
  UpdatePalette();
  EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{200, 100, 57}));

  platform::headless::ClearRecords();
  FlashWhiteOut();
  ASSERT_EQ(Uploads().size(), 9u);
  EXPECT_EQ(Uploaded(Uploads().front(), 20), (Rgb3{255, 255, 255}));
  EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{200, 100, 57}));

  platform::headless::ClearRecords();
  FlashToColor(Rgb(0, 0, 255));
  // Two steps of change with their start make three uploads; the fourth puts the saved colours
  // back.
  ASSERT_EQ(Uploads().size(), 4u);
  // Half way: 200 - 200 / 2, 100 - 100 / 2, 57 + 198 / 2.
  EXPECT_EQ(Uploaded(Uploads()[1], 20), (Rgb3{100, 50, 156}));
  EXPECT_EQ(Uploaded(Uploads()[2], 20), (Rgb3{0, 0, 255}));
  EXPECT_EQ(Uploaded(Uploads()[3], 20), (Rgb3{200, 100, 57}));
}

TEST_F(PaletteTest, TimeStopTintIsAddedToTheWorkPaletteAtEveryUpload) {
  // Chosen to pass both ends: a change of 50 up or down would give 280, -20 and 270, which must
  // stop at 255, 0 and 255.
  WorkPalette[30] = {230, 30, 220, 0};
  ExclusiveTurnFrames = 1000;
  UpdatePalette();
  EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{250, 50, 107}));
  EXPECT_EQ(Uploaded(Uploads().back(), 30), (Rgb3{255, 0, 255}));
  EXPECT_EQ(Uploaded(Uploads().back(), 15), Of(BasePalette[15]));
  UpdatePalette();
  // The tint is stored in WorkPalette, so a second upload adds it again: blue goes 57, 107, 157,
  // while red and green stop at their limits.
  EXPECT_EQ(Of(WorkPalette[20]), (Rgb3{255, 0, 157}));
  ExclusiveTurnFrames = 0;
  SetHardwarePalette();
  // With the time stop over nothing more is added, but what has built up stays until WorkPalette
  // is reset.
  EXPECT_EQ(Uploaded(Uploads().back(), 20), (Rgb3{255, 0, 157}));
}

TEST_F(PaletteTest, GradientStopsOneStepShortAndDividesTowardZero) {
  SetPaletteGradient(112, 8, Rgb(128, 255, 128), Rgb(208, 255, 208));
  for (int k = 0; k < 8; ++k) {
    // Each step is 80 / 8 = 10, so the last entry is 198 and the end colour 208 is never reached.
    EXPECT_EQ(Of(BasePalette[112 + k]), (Rgb3{128 + 10 * k, 255, 128 + 10 * k}));
    EXPECT_EQ(Of(WorkPalette[112 + k]), Of(BasePalette[112 + k]));
  }
  SetPaletteGradient(40, 4, Rgb(10, 0, 0), Rgb(0, 0, 0));  // 10 - 10 * k / 4: 10, 8, 5, 3
  // 10 * 1 / 4 is cut to 2 before it is taken off, which gives 8; rounding the negative step down
  // would give 7.
  EXPECT_EQ(BasePalette[41].red, 8);
  EXPECT_EQ(BasePalette[42].red, 5);
  EXPECT_EQ(BasePalette[43].red, 3);
  const Rgb3 before = Of(BasePalette[50]);
  // With a count of 0 no entry is written, and the division by the count must not be reached.
  SetPaletteGradient(50, 0, Rgb(1, 2, 3), Rgb(4, 5, 6));
  EXPECT_EQ(Of(BasePalette[50]), before);
}

}  // namespace
}  // namespace zr3
