// Background music: the player interface that every music back end implements, the silent
// player, the choice of the back end by the "BGM" setting, and the music API the rest of the
// program calls. Tracks are numbered 0 to 199.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace zr3 {

class SjisLiteral;

constexpr int32_t kBgmTracks = 200;

// A player's state.
constexpr int32_t kBgmIdle = 0;
constexpr int32_t kBgmPlaying = 1;
constexpr int32_t kBgmOpened = 2;  // ready to start, or restarting

// A music player. The base class is the silent player; the back ends derive from it through
// BgmBackEnd (sound/bgm_back_end.h), which holds what they share. Every operation runs on the main
// thread except OnTimer, which runs on the timer thread of a timed player. A player's timer never
// starts a track itself: it queues the play, which the main thread carries out at its next message
// pump.
class BgmPlayer {
 public:
  BgmPlayer() = default;
  virtual ~BgmPlayer() = default;
  BgmPlayer(const BgmPlayer&) = delete;
  BgmPlayer& operator=(const BgmPlayer&) = delete;

  virtual bool Open(int32_t track);
  virtual bool Play(int32_t track);
  virtual bool Start();
  virtual void Stop();
  virtual void FadeOut(int32_t next_track, int32_t ms);
  virtual void WaitFade();
  virtual void SetVolume(int32_t level);
  virtual int32_t GetState();
  // Pumps messages until ms milliseconds have passed.
  virtual void Wait(uint32_t ms);
  virtual bool Init();
  virtual void Release();
  virtual void OnMciNotify(uint32_t flags, uint32_t device_id);
  virtual void OnDeviceChange(uint32_t event);
  virtual void OnTimer();
  virtual void SetFadeLevel(int32_t level);

  // The track opened or playing (during a fade, the one queued to follow); while a play that
  // the timer queued waits for the main thread, that track. -1 when none.
  int32_t CurrentTrack() const;
  // A play queued by the timer waits for the main thread.
  bool HasQueuedPlay() const { return queued_play_ != -1; }
  // Main thread, from the player notice: shows a diagnostic the timer raised, then starts the
  // queued track.
  void OnPlayerNotice();

 protected:
  // Timer thread: asks the main thread to play track (-1: nothing) and to show what was noted.
  void QueuePlay(int32_t track);
  // Main thread: a newer command replaces a queued play.
  void DropQueuedPlay() { queued_play_ = -1; }
  // Keeps text for the main thread; only the first one noted waits.
  void NoteDiagnostic(const SjisLiteral& text);
  // The same for a text made at run time.
  void NoteDiagnostic(std::string text);
  // Main thread, with no lock held: shows the noted diagnostic.
  void RaiseDiagnostic();
  // Timer thread: hands a noted diagnostic to the main thread.
  void PostNoticeIfNoted();
  // Pumps messages while fading is set or a queued play waits.
  void PumpWhileFading(const std::atomic<bool>& fading) const;

  std::atomic<int32_t> current_track_{-1};

 private:
  std::atomic<int32_t> queued_play_{-1};
  std::atomic<bool> diagnostic_noted_{false};
  std::mutex diagnostic_mutex_;
  const SjisLiteral* diagnostic_literal_ = nullptr;
  std::string diagnostic_text_;
};

// One 12-byte record of the loop table per track.
struct BgmLoopRecord {
  uint32_t cd_track = 0;  // 0: not on the disc; else the disc track that plays it
  uint32_t loop = 0;      // kBgmPlayOnce, or any other value to loop
  uint32_t loop_start_ms = 0;
};
constexpr uint32_t kBgmPlayOnce = 0xFFFFFFFF;
constexpr size_t kBgmLoopRecordBytes = 12;

// Track n's record in BgmLoopTime (start-up's "LoadBgmLoopTime" fills it); zeros (not on the
// disc, loop from the start) for a track without one.
BgmLoopRecord GetBgmLoopRecord(int32_t track);

// Each track's length in seconds, counted while no music plays.
extern const std::array<uint16_t, kBgmTracks> NominalBgmLength;

extern BgmPlayer NullBgmPlayer;
// The current player: written only by InitBgm; read by the timer thread.
extern std::atomic<BgmPlayer*> CurrentBgm;
// The mode of the last InitBgm, also when out of range; 0 after ReleaseBgm.
extern int32_t BgmMode;

// The field shows the track's banner picture; installed by the field, nothing by default.
extern void (*StartTrackBannerHook)(int32_t track);

// The device id of the player notice that a player's timer posts to the main thread; music
// devices have ids below 0x10000.
constexpr uint32_t kBgmPlayerNotice = 0xFFFFFFFF;

bool InitBgm(int32_t mode);
void ReleaseBgm();
void PlayBgm(int32_t track);
void StopBgm();
// Fades out over about ms milliseconds, then plays next_track (-1: nothing).
void FadeOutBgm(int32_t next_track, int32_t ms);
void WaitBgmFade();
bool IsBgmEnd();
void SetBgmVolume(int32_t level);
int32_t GetBgmNo();
// Dims the WAV stream player by level 0 (none) to 256 (-40 dB).
void SetBgmFadeLevel(int32_t level);
// A music device reported the end of a command (or a player's timer posted its notice).
void BgmOnMciNotify(uint32_t flags, uint32_t device_id);
// A media device arrived or left.
void BgmOnDeviceChange(uint32_t event);
// The timed players' periodic timer.
void BgmTimerProc();
bool IsMidiStreamAvailable();

// Hands the engine's music notices to the players.
void InstallSoundHooks();

}  // namespace zr3
