// The sound device on the headless backend: the mixer's arithmetic, buffers, positions, locks,
// duplicates, other voice kinds and the capture rendered on the virtual clock.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "tests/support/headless_backend.h"
#include "tests/support/pcm.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using headless::AdvanceClock;
using headless::CapturedAudio;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// This format runs at the output's own rate, so its samples need no resampling. One frame is 4
// bytes and 10 ms are 441 frames, which is where most of the byte and frame figures in the tests
// come from.
const AudioFormat kCd{2, 16, 44100};

// A buffer holding these bytes.
SoundBufferId Filled(const AudioFormat& format, const Bytes& bytes) {
  const SoundBufferId buffer = CreateSoundBuffer(format, static_cast<uint32_t>(bytes.size()));
  // These checks are EXPECT because a fatal ASSERT needs a function that returns void. A failure
  // is recorded and the caller still gets the id.
  EXPECT_NE(buffer, 0u);
  // A lock that starts at 0 never wraps, so the first part covers the whole buffer and the second
  // needs no copy.
  const std::optional<SoundLock> lock =
      LockSoundBuffer(buffer, 0, static_cast<uint32_t>(bytes.size()));
  EXPECT_TRUE(lock.has_value());
  if (lock) std::memcpy(lock->first, bytes.data(), lock->first_bytes);
  // A buffer takes one lock at a time, so a test that locks it again depends on this unlock.
  UnlockSoundBuffer(buffer);
  return buffer;
}

// A stereo buffer that holds one frame value throughout.
SoundBufferId Constant(int16_t left, int16_t right, int frames = 441) {
  // The default of 441 frames lasts 10 ms. Callers that need a steady level for longer play the
  // buffer looped.
  Samples samples;
  for (int i = 0; i < frames; ++i) samples.insert(samples.end(), {left, right});
  return Filled(kCd, Pcm16(samples));
}

// Output frames [first, first + count) of the capture.
Samples Heard(uint64_t first, size_t count) {
  const headless::AudioCapture& capture = CapturedAudio();
  // Frame numbers count from the opening of the device, while the capture may have dropped its
  // oldest frames. The index is therefore taken relative to first_frame and doubled for the two
  // interleaved channels: with first_frame 0, frame 441 begins at sample 882.
  EXPECT_GE(first, capture.first_frame);
  const size_t at = (first - capture.first_frame) * 2;
  EXPECT_LE(at + count * 2, capture.samples.size());
  // The EXPECT above does not end the function, so this return keeps the iterators from running
  // past the end of the capture.
  if (at + count * 2 > capture.samples.size()) return {};
  return Samples(capture.samples.begin() + at, capture.samples.begin() + at + count * 2);
}

// The last frame rendered.
std::pair<int16_t, int16_t> LastFrame() {
  const Samples& samples = CapturedAudio().samples;
  // With nothing captured the result is the same as for a silent frame.
  if (samples.size() < 2) return {0, 0};
  return {samples[samples.size() - 2], samples.back()};
}

class AudioTest : public ::testing::Test {
 protected:
  // The backend has to run before the device is opened. A fatal failure here skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(OpenAudio());
  }
  void TearDown() override { platform::StopBackend(); }
};

TEST_F(AudioTest, PassesOneVoiceAtFullVolumeThroughBitExactly) {
  Samples samples;
  // The cast keeps the low 16 bits, so the values jump about the whole range: i = 0 gives -32768,
  // and i = 16 gives 32816, which wraps to -32720.
  for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<int16_t>(i * 4099 - 32768));
  // Both extremes stand in the first frame, so clipping or a scaling error at either end of the
  // range would show.
  samples[0] = 32767;
  samples[1] = -32768;
  const SoundBufferId buffer = Filled(kCd, Pcm16(samples));

  AdvanceClock(10);  // 441 frames of silence
  ASSERT_TRUE(PlaySoundBuffer(buffer, false));
  AdvanceClock(100);
  // 110 ms at 44,100 Hz are 4,851 frames. The voice starts at output frame 441 and its 1,000
  // frames end at 1,441, with silence after them.
  ASSERT_EQ(CapturedAudio().samples.size(), 4851u * 2);
  EXPECT_EQ(Heard(0, 441), Samples(441 * 2, 0));
  EXPECT_EQ(Heard(441, 1000), samples);
  EXPECT_EQ(Heard(1441, 4851 - 1441), Samples((4851 - 1441) * 2, 0));
  EXPECT_FALSE(SoundBufferPlaying(buffer));
  // A buffer that plays to its end goes back to position 0, unlike one that is stopped.
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 0u);
}

TEST_F(AudioTest, GainFollowsTheVolumeLawAndVolumesAreClamped) {
  struct Case {
    int volume;
    int kept;
  };
  // Volumes are kept within -10000 to 0. The last two cases lie outside and are pulled to the
  // nearer end.
  const Case cases[] = {{0, 0},         {-1, -1},        {-100, -100},   {-600, -600},
                        {-2000, -2000}, {-4000, -4000},  {-9999, -9999}, {-10000, -10000},
                        {500, 0},       {-20000, -10000}};
  for (const Case& c : cases) {
    const SoundBufferId buffer = Constant(32767, -32768);
    SetSoundBufferVolume(buffer, c.volume);
    EXPECT_EQ(SoundBufferVolume(buffer), c.kept);
    PlaySoundBuffer(buffer, true);
    AdvanceClock(2);
    // The volume is in hundredths of a decibel, so -2000 is a gain of 0.1 and turns 32767 into
    // 3277. At -10000 the gain is 0.00001 and both channels round to 0.
    const double gain = std::pow(10.0, c.kept / 2000.0);
    EXPECT_EQ(LastFrame().first, std::lround(32767 * gain)) << c.volume;
    EXPECT_EQ(LastFrame().second, std::lround(-32768 * gain)) << c.volume;
    // The buffer loops, so without the release it would be added to the next case's output.
    ReleaseSoundBuffer(buffer);
  }
}

TEST_F(AudioTest, SumsVoicesAndClampsToSixteenBits) {
  const SoundBufferId loud[] = {Constant(20000, -20000), Constant(20000, -20000)};
  const SoundBufferId quiet[] = {Constant(100, -7), Constant(100, -7), Constant(100, -7)};
  for (SoundBufferId buffer : loud) PlaySoundBuffer(buffer, true);
  AdvanceClock(1);
  // The sums are 40000 and -40000, which must stop at the limits instead of wrapping round to the
  // other sign.
  EXPECT_EQ(LastFrame(), std::make_pair(int16_t{32767}, int16_t{-32768}));
  // The loud voices have to be silent first, or the small sums below would be clamped too.
  for (SoundBufferId buffer : loud) StopSoundBuffer(buffer);
  for (SoundBufferId buffer : quiet) PlaySoundBuffer(buffer, true);
  AdvanceClock(1);
  EXPECT_EQ(LastFrame(), std::make_pair(int16_t{300}, int16_t{-21}));
}

TEST_F(AudioTest, ResamplesLinearlyAndWidensMonoAndEightBitSamples) {
  // 22,050 Hz: every second output frame lies halfway between two samples; the last one has no
  // successor and holds.
  const SoundBufferId half = Filled({1, 8, 22050}, {128, 138, 148, 118});
  PlaySoundBuffer(half, false);
  AdvanceClock(1);
  // Eight-bit samples are centred on 128 and scaled by 256, so the four become 0, 2560, 5120 and
  // -2560, each sent to both channels. Between 5120 and -2560 the halfway value is 1280. The last
  // sample is held for one more output frame, then silence follows.
  const Samples expected_half = {0,    0,    1280, 1280,  2560,  2560,  3840,  3840, 5120,
                                 5120, 1280, 1280, -2560, -2560, -2560, -2560, 0,    0};
  EXPECT_EQ(Heard(0, 9), expected_half);

  // 88,200 Hz: every second frame.
  const SoundBufferId twice =
      Filled({2, 16, 88200}, Pcm16({1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8}));
  // This is the number of the next frame to be rendered: the frames dropped plus those still held.
  const uint64_t start = CapturedAudio().first_frame + CapturedAudio().samples.size() / 2;
  PlaySoundBuffer(twice, false);
  AdvanceClock(1);
  EXPECT_EQ(Heard(start, 5), Samples({1, -1, 3, -3, 5, -5, 7, -7, 0, 0}));
}

TEST_F(AudioTest, LoopsRoundOrStopsAtTheEndAndReportsPositions) {
  Samples samples;
  // The left channel carries the frame's own number, so the output shows which frame was played.
  for (int i = 0; i < 1000; ++i) samples.insert(samples.end(), {static_cast<int16_t>(i), 7});
  const SoundBufferId buffer = Filled(kCd, Pcm16(samples));
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 0u);
  EXPECT_EQ(SoundBufferPositions(buffer)->write, 0u);

  PlaySoundBuffer(buffer, true);
  AdvanceClock(50);  // 2,205 frames
  Samples looped;
  for (int i = 0; i < 2205; ++i) looped.insert(looped.end(), {static_cast<int16_t>(i % 1000), 7});
  EXPECT_EQ(Heard(0, 2205), looped);
  // Positions are in bytes. 2,205 frames are two rounds of 1,000 and 205 more.
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 205u * 4);
  EXPECT_EQ(SoundBufferPositions(buffer)->write, (205u + 441) * 4);  // 10 ms ahead
  AdvanceClock(15);  // 661 frames more: the write position wraps first
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 866u * 4);
  // 65 ms are 2,866 whole frames, which leaves play at 866. Adding 441 gives 1,307, which wraps to
  // 307.
  EXPECT_EQ(SoundBufferPositions(buffer)->write, 307u * 4);

  StopSoundBuffer(buffer);
  AdvanceClock(10);
  EXPECT_FALSE(SoundBufferPlaying(buffer));
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 866u * 4);
  // Once stopped, the buffer has no lead: write equals play, and neither moves with the clock.
  EXPECT_EQ(SoundBufferPositions(buffer)->write, 866u * 4);

  // The buffer is 4,000 bytes long, so this offset is the first one past its end.
  EXPECT_FALSE(SetSoundBufferPosition(buffer, 4000));
  ASSERT_TRUE(SetSoundBufferPosition(buffer, 997 * 4 + 3));  // rounded down to frame 997
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 997u * 4);
  const uint64_t start = CapturedAudio().first_frame + CapturedAudio().samples.size() / 2;
  PlaySoundBuffer(buffer, false);
  AdvanceClock(1);
  // Playing resumes from the position set, so three frames are left before the end and silence
  // follows.
  EXPECT_EQ(Heard(start, 4), Samples({997, 7, 998, 7, 999, 7, 0, 0}));
  EXPECT_FALSE(SoundBufferPlaying(buffer));
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 0u);
}

TEST_F(AudioTest, PositionsAreExactAtTimerDeadlines) {
  // 35,280 bytes last 200 ms, so the buffer holds 2.4 seconds and no position wraps during the
  // test.
  const SoundBufferId buffer = CreateSoundBuffer(kCd, 12 * 35280);
  PlaySoundBuffer(buffer, true);
  std::vector<uint32_t> seen;
  const TimerId timer =
      StartPeriodicTimer(100, [&] { seen.push_back(SoundBufferPositions(buffer)->play); });
  AdvanceClock(500);
  StopPeriodicTimer(timer);
  // One call advances 500 ms, yet each callback must see the position at its own deadline: 100 ms
  // are 4,410 frames, or 17,640 bytes.
  EXPECT_EQ(seen, (std::vector<uint32_t>{17640, 35280, 52920, 70560, 88200}));

  // Virtual time set back: the output goes on from the new time.
  headless::SetClock(0);
  AdvanceClock(10);
  // Setting the clock back does not move the buffer. It continues from 88,200 bytes and gains only
  // the 10 ms that passed afterwards.
  EXPECT_EQ(SoundBufferPositions(buffer)->play, 88200u + 441 * 4);
}

TEST_F(AudioTest, LocksTwoPartsWhenTheRegionWrapsAndRefusesBadLocks) {
  const SoundBufferId buffer = CreateSoundBuffer(kCd, 1000);
  // Only 100 bytes are left before the end, so the other 100 come from the start of the buffer.
  std::optional<SoundLock> lock = LockSoundBuffer(buffer, 900, 200);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->first_bytes, 100u);
  EXPECT_EQ(lock->second_bytes, 100u);
  EXPECT_FALSE(LockSoundBuffer(buffer, 0, 4)) << "one lock at a time";
  std::memset(lock->first, 0x11, lock->first_bytes);
  std::memset(lock->second, 0x22, lock->second_bytes);
  UnlockSoundBuffer(buffer);

  // This lock reads back what the wrapped one wrote: 0x22 at the start, 0x11 at the end, and
  // between them the zeros a 16-bit buffer is created with.
  lock = LockSoundBuffer(buffer, 0, 1000);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->first_bytes, 1000u);
  EXPECT_EQ(lock->second, nullptr);
  EXPECT_EQ(lock->second_bytes, 0u);
  Bytes expected(1000, 0);
  std::fill(expected.begin(), expected.begin() + 100, 0x22);
  std::fill(expected.begin() + 900, expected.end(), 0x11);
  EXPECT_EQ(Bytes(lock->first, lock->first + 1000), expected);
  UnlockSoundBuffer(buffer);

  lock = LockSoundBuffer(buffer, 999, 1000);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->first_bytes, 1u);
  EXPECT_EQ(lock->second_bytes, 999u);
  UnlockSoundBuffer(buffer);

  // Refused in turn are an offset at the buffer's end, an empty region, a region longer than the
  // buffer and the id 0.
  EXPECT_FALSE(LockSoundBuffer(buffer, 1000, 1));
  EXPECT_FALSE(LockSoundBuffer(buffer, 0, 0));
  EXPECT_FALSE(LockSoundBuffer(buffer, 0, 1001));
  EXPECT_FALSE(LockSoundBuffer(0, 0, 4));
  // Eight-bit silence is 0x80.
  lock = LockSoundBuffer(CreateSoundBuffer({1, 8, 8000}, 3), 0, 3);
  ASSERT_TRUE(lock);
  EXPECT_EQ(Bytes(lock->first, lock->first + 3), Bytes(3, 0x80));
}

TEST_F(AudioTest, DuplicatesShareSamplesAndOutliveTheirOriginal) {
  const Samples samples = {10, -10, 20, -20, 30, -30};
  const SoundBufferId original = Filled(kCd, Pcm16(samples));
  SetSoundBufferVolume(original, -2000);
  PlaySoundBuffer(original, true);
  // The duplicate takes over the volume, but neither the playing state nor the position.
  const SoundBufferId duplicate = DuplicateSoundBuffer(original);
  ASSERT_NE(duplicate, 0u);
  EXPECT_EQ(SoundBufferVolume(duplicate), -2000);
  EXPECT_FALSE(SoundBufferPlaying(duplicate));
  EXPECT_EQ(SoundBufferPositions(duplicate)->play, 0u);

  ReleaseSoundBuffer(original);
  EXPECT_FALSE(SoundBufferPlaying(original));
  EXPECT_FALSE(SoundBufferPositions(original));
  EXPECT_EQ(DuplicateSoundBuffer(original), 0u);

  // A write through a duplicate of the duplicate is heard through the first.
  const SoundBufferId second = DuplicateSoundBuffer(duplicate);
  // Byte 8 is the start of the third frame, so the write replaces 30 and -30.
  std::optional<SoundLock> lock = LockSoundBuffer(second, 8, 4);
  ASSERT_TRUE(lock);
  const Bytes changed = Pcm16({99, -99});
  std::memcpy(lock->first, changed.data(), 4);
  UnlockSoundBuffer(second);
  ReleaseSoundBuffer(second);

  headless::ClearCapturedAudio();
  // After clearing, first_frame is the number of the next frame to be rendered, so it serves as
  // the start of what follows.
  const uint64_t start = CapturedAudio().first_frame;
  // The duplicate inherited a gain of 0.1. Full volume is needed to compare the samples exactly.
  SetSoundBufferVolume(duplicate, 0);
  PlaySoundBuffer(duplicate, false);
  AdvanceClock(1);
  EXPECT_EQ(Heard(start, 4), Samples({10, -10, 20, -20, 99, -99, 0, 0}));
}

TEST_F(AudioTest, RefusesFormatsAndSizesOutsideWhatTheDeviceTakes) {
  struct Case {
    AudioFormat format;
    uint32_t bytes;
    bool made;
  };
  // Sizes must be whole frames and rates lie between 100 and 200,000 Hz. Most of the refused
  // formats come with a size that would suit them, such as 6 bytes for three 16-bit channels, so
  // that the format itself is the reason.
  const Case cases[] = {
      {{2, 16, 44100}, 4, true},
      {{2, 16, 44100}, 3, false},
      {{1, 8, 100}, 1, true},
      {{1, 8, 99}, 1, false},
      {{1, 8, 200000}, 1, true},
      {{1, 8, 200001}, 1, false},
      {{0, 16, 44100}, 4, false},
      {{3, 16, 44100}, 6, false},
      {{2, 12, 44100}, 4, false},
      {{2, 24, 44100}, 6, false},
      {{1, 8, 8000}, kMaxSoundBufferBytes + 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateSoundBuffer(c.format, c.bytes) != 0, c.made)
        << c.format.channels << " channels, " << c.format.bits << " bits, " << c.format.rate
        << " Hz, " << c.bytes << " bytes";
  }
}

TEST_F(AudioTest, AClosedOrMissingDeviceMakesNoBuffersAndForgetsOldOnes) {
  const SoundBufferId buffer = Constant(5, 5);
  PlaySoundBuffer(buffer, true);
  AdvanceClock(5);
  ASSERT_FALSE(CapturedAudio().samples.empty());
  CloseAudio();
  EXPECT_FALSE(AudioIsOpen());
  EXPECT_EQ(CreateSoundBuffer(kCd, 4), 0u);
  EXPECT_FALSE(PlaySoundBuffer(buffer, true));
  ASSERT_TRUE(OpenAudio());
  // Opening the device again does not bring old buffers back: an id from before the closing stays
  // unknown.
  EXPECT_FALSE(SoundBufferPlaying(buffer));
  EXPECT_FALSE(SoundBufferVolume(buffer));
  EXPECT_TRUE(CapturedAudio().samples.empty()) << "the capture starts with the opening";

  CloseAudio();
  headless::RefuseAudioDevice(true);
  EXPECT_FALSE(OpenAudio());
  EXPECT_FALSE(AudioIsOpen());
  EXPECT_EQ(CreateSoundBuffer(kCd, 4), 0u);
}

// A voice of another kind: adds a constant to the left channel and records what it was asked.
// The capture keeps at least the latest kept_audio_ms and at most twice that, counted from the
// opening; 0 keeps nothing while the output's frames still count.
TEST(AudioCapture, KeepsABoundedWindowOrNothing) {
  for (const uint32_t kept_ms : {100u, 0u}) {
    SCOPED_TRACE(kept_ms);
    BackendOptions options;
    options.kept_audio_ms = kept_ms;
    ASSERT_TRUE(StartHeadless(options));
    ASSERT_TRUE(OpenAudio());
    AdvanceClock(1000);
    const headless::AudioCapture& capture = CapturedAudio();
    // Dropped and held frames together make the full second, whatever the window.
    EXPECT_EQ(capture.first_frame + capture.samples.size() / 2, 44100u);
    if (kept_ms == 0) {
      EXPECT_TRUE(capture.samples.empty());
    } else {
      EXPECT_GE(capture.samples.size() / 2, 4410u) << "at least 100 ms";
      EXPECT_LE(capture.samples.size() / 2, 8820u) << "at most 200 ms";
    }
    // This test has no fixture to stop the backend, and the next round starts it with other
    // options.
    StopBackend();
  }
}

// The buffer must be set to a live one before the probe joins the mixer, because AfterMix reads
// its position after every stretch.
class ProbeVoice : public detail::MixVoice {
 public:
  struct Stretch {
    uint64_t first;
    size_t frames;
  };
  void Mix(float* out, size_t frames, uint64_t first_frame) override {
    // Voices share one interleaved float buffer in 16-bit sample units, so a voice adds to it.
    // Assigning would wipe out the voices mixed before it.
    for (size_t i = 0; i < frames; ++i) out[2 * i] += 1000.0f;
    stretches.push_back({first_frame, frames});
  }
  void AfterMix() override {
    // The mixer is unlocked here: the audio service may be used.
    reported.push_back(SoundBufferPositions(buffer)->play);
  }
  std::vector<Stretch> stretches;
  std::vector<uint32_t> reported;
  SoundBufferId buffer = 0;
};

TEST_F(AudioTest, OtherVoiceKindsMixOnTheOutputClockEveryTenMilliseconds) {
  auto probe = std::make_shared<ProbeVoice>();
  // The buffer is silent and lasts one second, so it adds nothing to the output and its position
  // does not wrap.
  probe->buffer = CreateSoundBuffer(kCd, 44100 * 4);
  PlaySoundBuffer(probe->buffer, true);
  detail::AudioMixer().AddVoice(probe);
  AdvanceClock(100);  // nothing but the clock moves
  ASSERT_EQ(probe->stretches.size(), 10u);
  uint64_t next = 0;
  for (const ProbeVoice::Stretch& s : probe->stretches) {
    // Each stretch must begin where the one before ended, with no gap or overlap.
    EXPECT_EQ(s.first, next);
    EXPECT_EQ(s.frames, 441u);
    next += s.frames;
  }
  EXPECT_EQ(probe->reported.size(), 10u);
  // The position already includes the stretch just mixed: ten stretches of 441 frames are 4,410.
  EXPECT_EQ(probe->reported.back(), 4410u * 4);
  EXPECT_EQ(LastFrame(), std::make_pair(int16_t{1000}, int16_t{0}));

  // The test keeps its own shared pointer, so the probe's records can still be read after the
  // removal.
  detail::AudioMixer().RemoveVoice(probe.get());
  AdvanceClock(100);
  EXPECT_EQ(probe->stretches.size(), 10u);
  EXPECT_EQ(LastFrame(), std::make_pair(int16_t{0}, int16_t{0}));
}

class AudioFileTest : public TempDirTest {};

TEST_F(AudioFileTest, WritesTheCaptureAsAWavFile) {
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(OpenAudio());
  PlaySoundBuffer(Constant(1234, -4321, 100), false);
  // 5 ms are 220 whole frames: 100 from the buffer and 120 of silence.
  AdvanceClock(5);
  const Samples heard = CapturedAudio().samples;
  ASSERT_TRUE(headless::WriteCapturedAudio(At("capture.wav")));

  std::ifstream in(At("capture.wav"), std::ios::binary);
  // The empty braces stand for the end-of-stream iterator, so the whole file is read.
  const Bytes file((std::istreambuf_iterator<char>(in)), {});
  std::optional<RiffWalker> chunks = OpenRiff(file, FourCc("WAVE"));
  ASSERT_TRUE(chunks);
  const std::optional<RiffChunk> fmt = chunks->Find(FourCc("fmt "));
  ASSERT_TRUE(fmt);
  const std::optional<AudioFormat> format =
      ParsePcmFormat(std::span<const uint8_t>(file).subspan(fmt->offset, fmt->size));
  ASSERT_TRUE(format);
  EXPECT_EQ(format->channels, 2);
  EXPECT_EQ(format->bits, 16);
  EXPECT_EQ(format->rate, 44100u);
  const std::optional<RiffChunk> data = chunks->Find(FourCc("data"));
  ASSERT_TRUE(data);
  // Chunk offsets count from the start of the file, so they index its bytes directly.
  EXPECT_EQ(Bytes(file.begin() + data->offset, file.begin() + data->offset + data->size),
            Pcm16(heard));
  EXPECT_EQ(heard.size(), 220u * 2);
  EXPECT_EQ(heard[0], 1234);
  // Sample 199 is the right channel of frame 99, the buffer's last. Sample 200 begins the silence.
  EXPECT_EQ(heard[199], -4321);
  EXPECT_EQ(heard[200], 0);
}

}  // namespace
}  // namespace platform
