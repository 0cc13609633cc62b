// The disc-audio device on the headless backend: track lengths in minutes, seconds and frames,
// plays of a range heard sample for sample with their end reported, stops and replacements,
// the volume control, positions off the disc, and the disc leaving the drive.
#include "platform/cd_audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "tests/support/headless_backend.h"
#include "tests/support/pcm.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"

namespace platform {
namespace {

using headless::AdvanceClock;
using Samples = std::vector<int16_t>;

// Two seconds plus 100 sample frames. At 75 disc frames a second, each 588 sample frames long,
// that is a little over 150 disc frames, so the track does not end on a disc-frame boundary.
constexpr uint32_t kTrack2Frames = 44100 * 2 + 100;

// Interleaved stereo, so two samples per frame. The same seed gives the same samples, which lets a
// test rebuild a track with Noise(kTrack2Frames, 2) and compare it with the capture.
Samples Noise(size_t frames, uint32_t seed) {
  Samples samples(frames * 2);
  uint32_t x = seed;
  for (int16_t& s : samples) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined on every platform.
    x = x * 1103515245u + 12345u;
    // The upper half is used because the low bits of such a generator repeat after short periods.
    s = static_cast<int16_t>(x >> 16);
  }
  return samples;
}

// The events of the disc (play ends and device changes) waiting in the queue.
std::vector<Event> DiscEvents() {
  // Draining discards events of other types too. The last poll, which finds the queue empty, moves
  // the virtual clock on by 1 ms, so timing checks around this call need some slack.
  std::vector<Event> events;
  Event event;
  while (PollEvent(&event)) {
    if (event.type == EventType::Notify || event.type == EventType::DeviceChange) {
      events.push_back(event);
    }
  }
  return events;
}

bool IsPlayEnd(const Event& event, uint32_t result, CdDeviceId device) {
  return event.type == EventType::Notify && event.param1 == result && event.param2 == device;
}

class CdAudioTest : public TempDirTest {
 protected:
  // The volume is read after OpenAudio because without an output there is none to read. Track 1 is
  // exactly three disc frames long, and track 3 is written as mono to be rejected.
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(OpenAudio());
    WriteTrack("TRACK01.WAV", Noise(588 * 3, 1));
    WriteTrack("TRACK02.WAV", Noise(kTrack2Frames, 2));
    WriteTrack("track03.wav", Noise(100, 3), AudioFormat{1, 16, 44100});
    disc_ = At("disc");
    saved_volume_ = CdAudioVolume();
  }
  // The volume and the disc stay while the program runs: put back as they were.
  void TearDown() override {
    // This has to come before the backend stops, since setting the volume has no effect without an
    // open output. The optional is empty if SetUp gave up before reading it.
    if (saved_volume_) SetCdAudioVolume(*saved_volume_);
    SetCdAudioDiscPresent(true);
    StopBackend();
    TempDirTest::TearDown();
  }

  void WriteTrack(const std::string& name, const Samples& samples,
                  const AudioFormat& format = AudioFormat{}) const {
    std::filesystem::create_directories(At("disc"));
    // A failed assertion returns from this helper only, so SetUp carries on with the remaining
    // tracks.
    ASSERT_TRUE(
        zr3::tools::WriteFileBytes(At("disc/" + name), MakeWavImage(format, Pcm16(samples))));
  }

  // Starts a play with the capture cleared just before, so that it starts at the capture's
  // first frame.
  static bool PlayFromNow(CdDeviceId device, CdPosition from, CdPosition to) {
    // No clock time passes between the clearing and the play, so sample 0 of the capture is sample
    // 0 of the range.
    headless::ClearCapturedAudio();
    return PlayCdAudio(device, from, to);
  }

  std::string disc_;
  std::optional<uint32_t> saved_volume_;
};

TEST_F(CdAudioTest, TrackLengthsAreRoundedUpToWholeFrames) {
  const CdDeviceId device = OpenCdAudio(disc_);
  ASSERT_NE(device, 0u);
  // Track 1 has 1764 sample frames, and 1764 / 588 is exactly 3, so nothing is rounded. Track 2
  // has 88300, about 150.2 disc frames, which becomes 151, or 2 seconds and 1 frame.
  EXPECT_EQ(CdTrackLength(device, 1), (CdTime{0, 0, 3}));
  EXPECT_EQ(CdTrackLength(device, 2), (CdTime{0, 2, 1})) << "100 frames past 2 s";
  EXPECT_FALSE(CdTrackLength(device, 3)) << "a mono track is not a disc track";
  for (int track : {0, 4, 100}) EXPECT_FALSE(CdTrackLength(device, track)) << track;
  CloseCdAudio(device);
  EXPECT_FALSE(CdTrackLength(device, 1)) << "closed";
}

TEST_F(CdAudioTest, APlayIsHeardFromItsStartToItsEndThenReportsItsEnd) {
  const Samples track = Noise(kTrack2Frames, 2);
  struct Case {
    CdPosition from;
    CdPosition to;
    // Both bounds count sample frames from the start of the track, and end is exclusive. Disc time
    // 0:00:01 is therefore 588 and 0:01:00 is 44100.
    size_t first;  // sample frames
    size_t end;
  };
  const Case cases[] = {
      {{2, {0, 0, 1}}, {2, {0, 1, 0}}, 588, 44100},
      // A time past the track's end plays to its end.
      {{2, {}}, {2, {0, 2, 1}}, 0, kTrack2Frames},
      {{2, {}}, {2, {5, 0, 0}}, 0, kTrack2Frames},
  };
  const CdDeviceId device = OpenCdAudio(disc_);
  ASSERT_NE(device, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // Empties the queue so that the single event expected below can only belong to this play.
    DiscEvents();
    ASSERT_TRUE(PlayFromNow(device, c.from, c.to));
    // Rounded down to whole milliseconds: the first case gives 43512 * 1000 / 44100 = 986, the
    // others 2002. The checks 10 ms before and about 10 ms after absorb the rounding and the
    // polls' own time.
    const uint32_t end_ms = static_cast<uint32_t>((c.end - c.first) * 1000 / 44100);
    AdvanceClock(end_ms - 10);
    EXPECT_TRUE(DiscEvents().empty()) << "still playing";
    AdvanceClock(20);
    const std::vector<Event> events = DiscEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(IsPlayEnd(events[0], kCdPlayFinished, device));
    AdvanceClock(100);
    const Samples& heard = headless::CapturedAudio().samples;
    // Asks for at least 500 stereo frames beyond the range, so the silence check below does not
    // pass on an empty tail.
    ASSERT_GE(heard.size(), (c.end - c.first) * 2 + 1000);
    const Samples expected(track.begin() + static_cast<long>(c.first * 2),
                           track.begin() + static_cast<long>(c.end * 2));
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(expected.size()), heard.end(),
                            [](int16_t s) { return s == 0; }))
        << "silence after the end";
  }
  CloseCdAudio(device);
}

TEST_F(CdAudioTest, StopsAndReplacedPlaysReportThemselves) {
  const CdDeviceId device = OpenCdAudio(disc_);
  const CdDeviceId second = OpenCdAudio(disc_);
  ASSERT_NE(device, 0u);
  ASSERT_NE(second, device) << "each open is a device of its own";
  const CdPosition start{2, {}};
  const CdPosition end{2, {0, 2, 0}};
  ASSERT_TRUE(PlayCdAudio(device, start, end));
  // Starting again on the same device ends the running play as superseded, not aborted, and that
  // is the first event expected below.
  ASSERT_TRUE(PlayCdAudio(device, start, end));
  StopCdAudio(device);
  StopCdAudio(device);  // nothing plays: nothing to report
  ASSERT_TRUE(PlayCdAudio(device, start, end));
  ASSERT_TRUE(SeekCdAudio(device, {1, {}}));
  ASSERT_TRUE(PlayCdAudio(device, start, end));
  CloseCdAudio(device);
  // All the reports are read together, without moving the clock first: each is queued by the call
  // that ended the play, in the order of the calls.
  std::vector<Event> events = DiscEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(IsPlayEnd(events[0], kCdPlaySuperseded, device));
  EXPECT_TRUE(IsPlayEnd(events[1], kCdPlayAborted, device));
  EXPECT_TRUE(IsPlayEnd(events[2], kCdPlayAborted, device)) << "a seek stops the play";
  EXPECT_TRUE(IsPlayEnd(events[3], kCdPlayAborted, device)) << "closing stops the play";
  EXPECT_FALSE(PlayCdAudio(device, start, end)) << "closed";
  // Longer than the two-second range, so a play that had survived its stop or replacement would
  // reach its end here and report it.
  AdvanceClock(3000);
  EXPECT_TRUE(DiscEvents().empty());
  CloseCdAudio(second);
}

TEST_F(CdAudioTest, PositionsOffTheDiscAreRefused) {
  const CdDeviceId device = OpenCdAudio(disc_);
  ASSERT_NE(device, 0u);
  struct Case {
    CdPosition from;
    CdPosition to;
    bool played;
    bool seeks;  // to from
  };
  // Track 1 ends at 0:00:03, and that end is itself a valid position. Frames within a second run
  // from 0 to 74, so 0:00:75 is refused as malformed, although a well-formed time past the track's
  // end is accepted as the end of a play.
  const Case cases[] = {
      {{1, {}}, {1, {0, 0, 3}}, true, true},
      {{1, {0, 0, 3}}, {1, {0, 0, 3}}, true, true},    // nothing to play: ends at once
      {{1, {0, 0, 4}}, {1, {0, 0, 5}}, false, false},  // starts past the end
      {{1, {0, 0, 2}}, {1, {0, 0, 1}}, false, true},   // ends before it starts
      {{1, {}}, {2, {0, 1, 0}}, false, true},          // two tracks
      {{1, {0, 60, 0}}, {1, {0, 61, 0}}, false, false},
      {{1, {}}, {1, {0, 0, 75}}, false, true},
      {{4, {}}, {4, {0, 1, 0}}, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PlayCdAudio(device, cases[i].from, cases[i].to), cases[i].played);
    // Seeking depends on the start position alone, so it can succeed where the play was refused.
    // It also stops whatever the line above started before the next case.
    EXPECT_EQ(SeekCdAudio(device, cases[i].from), cases[i].seeks);
  }
  CloseCdAudio(device);
}

TEST_F(CdAudioTest, TheVolumeScalesEachSideOfTheDisc) {
  // Holds only while earlier tests in the same process restore the volume in TearDown.
  EXPECT_EQ(CdAudioVolume(), 0xFFFFFFFFu) << "full at the start";
  const CdDeviceId device = OpenCdAudio(disc_);
  ASSERT_NE(device, 0u);
  // The low 16 bits set the left side and the high 16 bits the right, so left stays at 0xFFFF and
  // right drops to 0x4000.
  SetCdAudioVolume(0x4000FFFF);
  EXPECT_EQ(CdAudioVolume(), 0x4000FFFFu);
  ASSERT_TRUE(PlayFromNow(device, {2, {}}, {2, {0, 1, 0}}));
  AdvanceClock(100);
  const Samples& heard = headless::CapturedAudio().samples;
  const Samples track = Noise(kTrack2Frames, 2);
  ASSERT_GE(heard.size(), 4000u);
  // Even indexes are left samples and odd ones right. The 4000 samples are 2000 frames, about 45
  // ms, well within the 100 ms played. The tolerance of 0.5 admits rounding to the nearest value:
  // 1000 scales to 250.004 and is heard as 250.
  for (size_t i = 0; i < 4000; i += 2) {
    EXPECT_EQ(heard[i], track[i]) << "left at full";
    EXPECT_NEAR(heard[i + 1], track[i + 1] * 0x4000 / 65535.0, 0.5) << "right at a quarter";
  }
  CloseCdAudio(device);
  CloseAudio();
  EXPECT_FALSE(CdAudioVolume()) << "no output, no volume control";
  // With the output closed this call is ignored, which is why the earlier volume, not 0, is read
  // after reopening.
  SetCdAudioVolume(0);
  ASSERT_TRUE(OpenAudio());
  EXPECT_EQ(CdAudioVolume(), 0x4000FFFFu) << "kept while the program runs";
}

TEST_F(CdAudioTest, OpeningNeedsTheDirectoryAndTheSoundDevice) {
  EXPECT_EQ(OpenCdAudio(At("no-disc")), 0u);
  EXPECT_EQ(OpenCdAudio(At("disc/TRACK01.WAV")), 0u) << "a file is no disc";
  // The disc directory is valid here, so only the closed audio output can make this open fail.
  CloseAudio();
  EXPECT_EQ(OpenCdAudio(disc_), 0u);
}

TEST_F(CdAudioTest, ADiscThatLeavesEndsThePlayAndRefusesOpensUntilItComesBack) {
  const CdDeviceId device = OpenCdAudio(disc_);
  ASSERT_TRUE(PlayFromNow(device, {2, {}}, {2, {0, 2, 0}}));
  AdvanceClock(300);
  SetCdAudioDiscPresent(false);
  std::vector<Event> events = DiscEvents();
  // The play's failure is queued ahead of the removal notice, and both arrive without the clock
  // moving.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(IsPlayEnd(events[0], kCdPlayFailed, device));
  EXPECT_EQ(events[1].type, EventType::DeviceChange);
  EXPECT_EQ(events[1].code, kDeviceRemoved);
  AdvanceClock(200);
  const Samples& heard = headless::CapturedAudio().samples;
  // The last 4410 samples are 2205 stereo frames, or 50 ms, well after the removal 200 ms earlier.
  EXPECT_TRUE(std::all_of(heard.end() - 44100 / 10, heard.end(), [](int16_t s) { return s == 0; }));
  EXPECT_EQ(OpenCdAudio(disc_), 0u);
  EXPECT_FALSE(CdTrackLength(device, 2));
  EXPECT_FALSE(PlayCdAudio(device, {2, {}}, {2, {0, 1, 0}}));
  SetCdAudioDiscPresent(false);
  EXPECT_TRUE(DiscEvents().empty()) << "no second removal";

  SetCdAudioDiscPresent(true);
  events = DiscEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kDeviceArrived);
  // The device opened before the removal stays valid throughout: it refuses plays while the disc
  // is out and needs no reopening afterwards.
  EXPECT_TRUE(PlayCdAudio(device, {2, {}}, {2, {0, 1, 0}})) << "the open device plays again";
  CloseCdAudio(device);
}

}  // namespace
}  // namespace platform
