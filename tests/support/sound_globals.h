// What the sound tests change program-wide, put back when a fixture ends: the settings, the
// game state's flags, the availability bytes, the hooks and the loop table (SavedSoundGlobals,
// a member of the fixture: it outlives TearDown), and the players, the sound device, the disc,
// the MIDI output's synthesiser, the settings store and the diagnostic box (ShutDownSound, from
// TearDown), so that the next test in the process starts them afresh as the program does.
#pragma once

#include <memory>

#include "engine/hooks.h"
#include "engine/loaders.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/debug_mess.h"
#include "platform/audio.h"
#include "platform/cd_audio.h"
#include "platform/config_store.h"
#include "platform/midi_synth.h"
#include "sound/adpcm_bgm.h"
#include "sound/bgm.h"
#include "sound/cdda_bgm.h"
#include "sound/mci_midi_bgm.h"
#include "sound/midi_stream_bgm.h"
#include "sound/sound_effects.h"
#include "sound/wave_bgm.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

struct SavedSoundGlobals {
  SavedEngineGlobals engine;  // the timers and the input the players' waits leave behind
  SavedGlobal<EngineHooks> hooks{Hooks};
  SavedGlobal<SettingsRecord> settings{Settings};
  SavedGlobal<GameState> state{CurrentState};
  SavedGlobal<uint8_t> sound_available{SoundAvailable};
  SavedGlobal<uint8_t> midi_available{MidiAvailable};
  SavedGlobal<decltype(StartTrackBannerHook)> banner{StartTrackBannerHook};
  SavedGlobal<decltype(BgmLoopTime)> loop_time{BgmLoopTime};
  SavedGlobal<decltype(SePlayFlags)> se_play_flags{SePlayFlags};
  SavedGlobal<int32_t> se_volume_level{SeVolumeLevel};
};

// Stops and releases a player (an InitBgm of another mode leaves the one before running: its
// timer, stream or device would outlive the backend), then makes it afresh in place, as a new
// run has it (the mode and the levels it kept).
template <typename Player>
void RemakePlayer(Player& player) {
  player.Stop();
  player.Release();
  std::destroy_at(&player);
  std::construct_at(&player);
}

// Shuts the music and the sound effects down as the program does and remakes every player, goes
// back to loading the synthesiser, and puts back the disc at full volume in its drive, the
// values the headless settings store kept in memory and the diagnostic box already shown. The
// backend stays for the fixture to stop.
inline void ShutDownSound() {
  ReleaseBgm();
  CurrentBgm = &NullBgmPlayer;
  RemakePlayer(NullBgmPlayer);
  RemakePlayer(WaveBgmPlayer);
  RemakePlayer(MciMidiBgmPlayer);
  RemakePlayer(MidiStreamBgmPlayer);
  RemakePlayer(CddaBgmPlayer);
  RemakePlayer(AdpcmBgmPlayer);
  // The disc's volume and presence outlive the backend; the volume is set through the device.
  if (platform::OpenAudio()) platform::SetCdAudioVolume(0xFFFFFFFF);
  platform::SetCdAudioDiscPresent(true);
  ReleaseSE();
  platform::detail::UseSynthesiser(nullptr);
  platform::SetConfigFile({});
  detail::ForgetDebugMess();
}

}  // namespace zr3
