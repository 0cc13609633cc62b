// A music player that records the calls the music API makes of it, for tests that check which
// tracks a scene plays and fades.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/bgm.h"

namespace zr3 {

class RecordingBgm : public BgmPlayer {
 public:
  bool Play(int32_t track) override {
    calls.push_back("play " + std::to_string(track));
    current_track_ = track;
    return true;
  }
  void Stop() override {
    calls.push_back("stop");
    current_track_ = -1;
  }
  void FadeOut(int32_t next_track, int32_t ms) override {
    calls.push_back("fade " + std::to_string(next_track) + " " + std::to_string(ms));
  }
  void WaitFade() override { calls.push_back("wait"); }
  void SetFadeLevel(int32_t level) override { calls.push_back("level " + std::to_string(level)); }
  int32_t GetState() override { return state; }
  void SetTrack(int32_t track) { current_track_ = track; }

  std::vector<std::string> calls;
  int32_t state = kBgmPlaying;
};

// Makes a player the music API's current one while it is in scope, then puts back the one
// before (the current player is atomic, so SavedGlobal cannot hold it).
class CurrentBgmAs {
 public:
  explicit CurrentBgmAs(BgmPlayer& player) : before_(CurrentBgm) { CurrentBgm = &player; }
  ~CurrentBgmAs() { CurrentBgm = before_; }
  CurrentBgmAs(const CurrentBgmAs&) = delete;
  CurrentBgmAs& operator=(const CurrentBgmAs&) = delete;

 private:
  BgmPlayer* before_;
};

}  // namespace zr3
