// The cut-scene player. Stand-in until the player is built: it has no script reader yet, so
// every cut-scene finds nothing to play, as a missing script does, and the game goes on.
#pragma once

#include <cstdint>

namespace zr3 {

class DemoPlayer {
 public:
  // The program was switched to (active non-zero) or away from.
  void OnActivateApp(uint32_t active);
};

// The one player every cut-scene plays in.
extern DemoPlayer GlobalDemoPlayer;

// Plays the cut-scene called name (a bare name such as "ZR3_DT07") with bgm_track as the music
// of its start cue, the loop range and the fade length of a skip (0: no skipping). False when its
// script cannot be read, which the debug log then says; the music fades out either way.
bool PlayDemo(const char* name, int32_t bgm_track, int32_t loop_start, int32_t loop_end,
              int32_t skip_fade_frames);

// The logo of start-up, from a cleared screen to a cleared screen; true in every case.
bool PlayDemoDt10();
// The opening of a new game: the title fades out with its music, then the cut-scene; true in
// every case.
bool PlayDemoDt07();

// Tells the global player when the program is switched to or away from.
void InstallCutsceneHooks();

}  // namespace zr3
