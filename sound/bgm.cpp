/*
 * Passes the music API on to one of six players, chosen by mode in InitBgm, and runs timer E
 * beside them so that the end of a track can be told even when no music sounds. The base player is
 * silent and only remembers its track. A player with a queued track or a diagnostic posts a notice
 * event; it comes back through BgmOnMciNotify to OnPlayerNotice, which shows the text and starts
 * the track. Waiting code must therefore keep pumping messages.
 */
#include "sound/bgm.h"

#include "engine/hooks.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/midi.h"
#include "sound/adpcm_bgm.h"
#include "sound/cdda_bgm.h"
#include "sound/mci_midi_bgm.h"
#include "sound/midi_stream.h"
#include "sound/midi_stream_bgm.h"
#include "sound/sound_effects.h"
#include "sound/wave_bgm.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr uint32_t kSwitchNoMusic = 0x4;  // engine switch: PlayBgm does nothing at all
constexpr uint32_t kSystemMusicOn = 0x2;

// Worked out at compile time: 7 seconds for a track unless a line below sets another length.
// PlayBgm gives the value to timer E.
constexpr auto kNominalLengths = [] {
  std::array<uint16_t, kBgmTracks> seconds{};
  seconds.fill(7);
  seconds[61] = 12;
  seconds[99] = 12;
  for (int track = 100; track <= 108; ++track) seconds[track] = 10;
  return seconds;
}();

// The player of each "BGM" value 0 to 5.
BgmPlayer* const kPlayers[] = {&NullBgmPlayer,       &WaveBgmPlayer, &MciMidiBgmPlayer,
                               &MidiStreamBgmPlayer, &CddaBgmPlayer, &AdpcmBgmPlayer};
constexpr int32_t kModes = static_cast<int32_t>(std::size(kPlayers));

bool MusicOn() {
  return (CurrentState.U32(GameState::kSystemFlags) & kSystemMusicOn) != 0;
}

BgmPlayer& Current() {
  return *CurrentBgm.load();
}

void PostPlayerNotice() {
  platform::Event notice;
  notice.type = platform::EventType::Notify;
  // This mark is what BgmOnMciNotify compares with device_id to tell a player's notice from an MCI
  // one.
  notice.param2 = kBgmPlayerNotice;
  platform::PostEvent(notice);
}

// Keeps StartTrackBannerHook callable, so PlayBgm needs no null test.
void NoBanner(int32_t /*track*/) {}

}  // namespace

// The silent player.

bool BgmPlayer::Open(int32_t /*track*/) {
  return false;
}

bool BgmPlayer::Play(int32_t track) {
  // Nothing sounds, but the number is kept so that GetBgmNo still answers with the track asked
  // for.
  current_track_ = track;
  return true;
}

bool BgmPlayer::Start() {
  return true;
}

void BgmPlayer::Stop() {
  current_track_ = -1;
}

void BgmPlayer::FadeOut(int32_t /*next_track*/, int32_t /*ms*/) {}
void BgmPlayer::WaitFade() {}
void BgmPlayer::SetVolume(int32_t /*level*/) {}

int32_t BgmPlayer::GetState() {
  return kBgmIdle;
}

void BgmPlayer::Wait(uint32_t ms) {
  const uint32_t start = platform::NowMs();
  // The test comes last, so messages are pumped at least once, even for 0 ms.
  do {
    PumpMessages();
  } while (platform::NowMs() - start < ms);
}

bool BgmPlayer::Init() {
  return true;
}

void BgmPlayer::Release() {}
void BgmPlayer::OnMciNotify(uint32_t /*flags*/, uint32_t /*device_id*/) {}
void BgmPlayer::OnDeviceChange(uint32_t /*event*/) {}
void BgmPlayer::OnTimer() {}
void BgmPlayer::SetFadeLevel(int32_t /*level*/) {}

int32_t BgmPlayer::CurrentTrack() const {
  // A queued track already counts as the current one. The local copy makes the test and the result
  // use the same value if the queue changes in between.
  const int32_t queued = queued_play_;
  return queued != -1 ? queued : current_track_.load();
}

void BgmPlayer::OnPlayerNotice() {
  RaiseDiagnostic();
  // Taking and clearing in one step means that a second notice for the same queued track finds -1
  // and does not start it again.
  const int32_t track = queued_play_.exchange(-1);
  if (track != -1) Play(track);
}

void BgmPlayer::QueuePlay(int32_t track) {
  // Stored before the notice is posted, so the handler is sure to find it. With -1 a notice still
  // goes out if a diagnostic is waiting.
  if (track != -1) queued_play_ = track;
  if (track != -1 || diagnostic_noted_) PostPlayerNotice();
}

void BgmPlayer::NoteDiagnostic(const SjisLiteral& text) {
  std::lock_guard lock(diagnostic_mutex_);
  // The first diagnostic is kept until it is raised; later ones are dropped.
  if (diagnostic_noted_) return;
  // Only the address is kept, so the literal must live until RaiseDiagnostic has shown it.
  diagnostic_literal_ = &text;
  diagnostic_noted_ = true;
}

void BgmPlayer::NoteDiagnostic(std::string text) {
  std::lock_guard lock(diagnostic_mutex_);
  if (diagnostic_noted_) return;
  // A null literal tells RaiseDiagnostic to show the text instead.
  diagnostic_literal_ = nullptr;
  diagnostic_text_ = std::move(text);
  diagnostic_noted_ = true;
}

void BgmPlayer::RaiseDiagnostic() {
  if (!diagnostic_noted_) return;
  const SjisLiteral* literal = nullptr;
  std::string text;
  {
    // The message is taken out under the lock and shown after it is released, so a player noting
    // another one does not wait for the display.
    std::lock_guard lock(diagnostic_mutex_);
    literal = diagnostic_literal_;
    text.swap(diagnostic_text_);
    diagnostic_noted_ = false;
  }
  if (literal != nullptr) {
    DebugMess(*literal);
  } else {
    DebugMess(text.c_str());
  }
}

void BgmPlayer::PostNoticeIfNoted() {
  if (diagnostic_noted_) PostPlayerNotice();
}

// Also waits for the queued track: when the fade ends, the next track starts only once its notice
// has been pumped. Stopping at the end of the fade would return before that.
void BgmPlayer::PumpWhileFading(const std::atomic<bool>& fading) const {
  while (fading || HasQueuedPlay()) PumpMessages();
}

// The loop table and the track lengths.

BgmLoopRecord GetBgmLoopRecord(int32_t track) {
  // The division drops an incomplete record at the end of the data, so the reads below stay inside
  // it. A track outside gives a zeroed record.
  if (track < 0 || static_cast<size_t>(track) >= BgmLoopTime.size() / kBgmLoopRecordBytes) {
    return {};
  }
  const uint8_t* p = BgmLoopTime.data() + static_cast<size_t>(track) * kBgmLoopRecordBytes;
  // Puts the bytes together low byte first, whatever the alignment or the byte order of the
  // machine.
  auto u32 = [p](size_t off) {
    return static_cast<uint32_t>(p[off]) | static_cast<uint32_t>(p[off + 1]) << 8 |
           static_cast<uint32_t>(p[off + 2]) << 16 | static_cast<uint32_t>(p[off + 3]) << 24;
  };
  return {u32(0), u32(4), u32(8)};
}

const std::array<uint16_t, kBgmTracks> NominalBgmLength = kNominalLengths;

// The music API.

BgmPlayer NullBgmPlayer;
std::atomic<BgmPlayer*> CurrentBgm{&NullBgmPlayer};
int32_t BgmMode = 0;
void (*StartTrackBannerHook)(int32_t track) = NoBanner;

bool InitBgm(int32_t mode) {
  // The pointer is set before Init because Current() reads it. A mode outside 0..5 gets the silent
  // player.
  CurrentBgm = mode > 0 && mode < kModes ? kPlayers[mode] : &NullBgmPlayer;
  BgmMode = mode;
  return Current().Init();
}

void ReleaseBgm() {
  // Mode 0 has nothing to release. The mode is set to 0 at the end, so a second call stops here.
  if (BgmMode == 0) {
    DebugPrint("Non StopBgmOk\n");
    return;
  }
  StartTimerE(0);
  Current().Stop();
  DebugPrint("StopBgmOk\n");
  // The player gets this pause between Stop and Release; the order stop, wait, release must stay.
  StartTimerC(20);
  WaitTimerC();
  DebugPrint("WaitOk\n");
  Current().Release();
  DebugPrint("ReleaseOk\n");
  BgmMode = 0;
}

void PlayBgm(int32_t track) {
  // Track numbers index the length table; a number from a damaged script plays nothing.
  if (track < 0 || track >= kBgmTracks) return;
  // With this switch set even timer E is left as it was.
  if (CurrentState.U32(GameState::kEngineSwitches) & kSwitchNoMusic) return;
  // Started before the music flag is tested, because IsBgmEnd goes by this timer when music is
  // off. Track 61 then lasts its nominal 12 seconds.
  StartTimerE(NominalBgmLength[track]);
  if (!MusicOn()) return;
  StartTrackBannerHook(track);
  Current().Play(track);
  // Opening the track does not count against the next frame.
  StartFrameWait(0);
}

void StopBgm() {
  StartTimerE(0);
  Current().Stop();
}

void FadeOutBgm(int32_t next_track, int32_t ms) {
  // Timer E gets 3 whatever ms is; ms reaches only the player.
  StartTimerE(3);
  Current().FadeOut(next_track, ms);
}

void WaitBgmFade() {
  Current().WaitFade();
}

bool IsBgmEnd() {
  if (!MusicOn() || BgmMode == 0) return TimerEExpired();
  // A player can be idle while the track queued by its fade still waits for the notice, so idle
  // alone does not mean the music has ended.
  return Current().GetState() == kBgmIdle && !Current().HasQueuedPlay();
}

void SetBgmVolume(int32_t level) {
  Current().SetVolume(level);
}

int32_t GetBgmNo() {
  return Current().CurrentTrack();
}

void SetBgmFadeLevel(int32_t level) {
  // Only the player of mode 1, WaveBgmPlayer, is given the level.
  if (BgmMode == 1) Current().SetFadeLevel(level);
}

void BgmOnMciNotify(uint32_t flags, uint32_t device_id) {
  if (device_id != kBgmPlayerNotice) {
    Current().OnMciNotify(flags, device_id);
    return;
  }
  // The notice may come from a player that was current before the last InitBgm; a player
  // without anything waiting does nothing.
  for (BgmPlayer* player : kPlayers) player->OnPlayerNotice();
}

void BgmOnDeviceChange(uint32_t event) {
  Current().OnDeviceChange(event);
}

void BgmTimerProc() {
  Current().OnTimer();
}

// A stream opens on the MIDI output and closes again.
bool IsMidiStreamAvailable() {
  if (!OpenMidiDevice() || !platform::OpenMidiStream(nullptr)) return false;
  platform::CloseMidiStream();
  return true;
}

void InstallSoundHooks() {
  Hooks.music_device_change = BgmOnDeviceChange;
  Hooks.music_notify = BgmOnMciNotify;
  Hooks.play_se = PlaySE;
}

}  // namespace zr3
