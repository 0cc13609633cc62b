// The cut-scene player: the one DemoPlayer object that holds a cut-scene while it plays (its
// tracks, the display it draws on, its clock, fade and loop state, the archive directories and
// its working palette), and PlayDemo with its callers, which play it at 15 frames a second.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cutscene/demo_track.h"
#include "cutscene/pack_file.h"
#include "platform/types.h"

namespace zr3 {

constexpr int kDemoCueSlots = 16;
constexpr uint16_t kDemoNoCue = 0xFFFF;
constexpr uint32_t kDemoDefaultEndFrame = 1800;
constexpr uint32_t kDemoNoLoop = 1000000;
constexpr size_t kDemoDirectoryLength = 119;  // characters of an archive directory
// Cue bits of a step.
constexpr uint16_t kDemoCueStart = 0x1;  // the music starts
constexpr uint16_t kDemoCueStop = 0x2;   // the music stops
constexpr uint16_t kDemoCueEnd = 0x4;    // the cut-scene has ended

// A cue slot of the script's "Play": the music starts at its start frame and stops at its end.
struct DemoCue {
  uint16_t start = kDemoNoCue;
  uint16_t end = kDemoNoCue;
  uint8_t value = 0;  // stored, not used in playback
  std::string name;   // at most 19 characters; stored, not used in playback
};

// Directories that replace what the script's "Device" gives archives 0 to 2.
using DemoArchiveDirs = std::array<std::optional<std::string>, kDemoArchiveCount>;

class DemoPlayer {
 public:
  // Prepares the player on the game's display: primary is the shown surface, draw_surface the
  // 640 x 480 surface the frames are drawn on. False, changing nothing, when already open.
  bool Open(bool full_screen, int primary, int draw_surface);
  // Frees the tracks and the archive directories; the game's surfaces are left as they are.
  void Close();
  bool IsOpen() const { return opened != 0; }

  // Reads the script at path (the program directory followed by the script's name) and bakes it
  // into the tracks; dirs replace the archive directories its "Device" commands give. False when
  // the file cannot be read or holds a damaged script (which stderr then names).
  bool LoadScript(std::string_view path, const DemoArchiveDirs& dirs = {});
  // The same for a script already in memory; path only names it in messages.
  bool LoadScriptBytes(std::span<const uint8_t> script, std::string_view path,
                       const DemoArchiveDirs& dirs = {});

  // Archive n (0 to 2; other values do nothing) is the file name.
  void SetArchiveName(int n, std::string_view name);
  void SetLoop(uint32_t start_frame, uint32_t end_frame);
  // Starts the fade-out that follows a skip, over frames (at least 1).
  void SetFadeOut(int32_t frames);
  // Copies the drawing surface to the screen.
  void Present();

  // The program was switched to (active non-zero): the objects of the current frame come back
  // and the clock restarts there; or away from: every object is deleted.
  void OnActivateApp(uint32_t active);

  // Makes frame current and starts the clock.
  void Start();
  // Plays one frame: waits for its time on the clock of 15 frames a second, draws it unless it
  // is late, and returns the cue bits kDemoCueStart, kDemoCueStop and kDemoCueEnd.
  uint16_t Step();
  // Stop and restart the clock without losing time.
  void Pause();
  void Resume();
  // Makes frame current: the objects visible at it are created and the others deleted; the clock
  // restarts there.
  void Seek(uint32_t frame);

  std::array<DemoCue, kDemoCueSlots> cues;
  std::array<std::unique_ptr<DemoTrack>, kDemoTrackCount> tracks;
  int primary = -1;  // surface ids of the game's display; the player does not own them
  int draw_surface = -1;
  uint32_t draw_mode = 0;  // 2: the palette mode of the 8-bit display
  int32_t view_track = -1;
  int32_t last_track = 0;
  uint32_t frame = 0;
  uint32_t end_frame = kDemoDefaultEndFrame;
  uint32_t start_tick = 0;
  uint32_t pause_tick = 0;
  uint32_t paused = 0;
  uint32_t clock_frame = 0;
  uint32_t fading = 0;
  float fade_step = 0;
  float fade_level = 0;
  uint32_t loop_start = kDemoNoLoop;
  uint32_t loop_end = kDemoNoLoop;
  int32_t active = 0;
  uint32_t full_screen = 0;
  std::array<uint32_t, kDemoCueSlots> cue_state{};
  DemoDirs archive_dirs;
  std::array<std::string, kDemoArchiveCount> device_labels;  // stored, not used
  std::array<uint32_t, kDemoArchiveCount> device_numbers{};  // stored, not used
  DemoPalette palette{};
  std::string script_path;
  uint32_t opened = 0;

 private:
  void ClearDisplayState();
  uint16_t CueBits();
  platform::Rect ViewRect() const;
  void DrawFrame(const platform::Rect& view);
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
// The looped scene: frames 1460 to 2089 again and again until a key skips it; true in every case.
bool PlayDemoDt08();

// Tells the global player when the program is switched to or away from.
void InstallCutsceneHooks();

}  // namespace zr3
