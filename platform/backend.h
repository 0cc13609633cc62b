// Choosing and starting a backend. One binary serves players (SDL) and tests (headless).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct BackendOptions {
  bool headless = false;
  std::string data_dir = ".";     // the program directory; game paths resolve under it
  std::string input_script;       // headless: file of timed input events
  std::string record_frames_dir;  // headless: write each present as an indexed PNG here
  bool fullscreen = false;        // SDL: desktop full screen
  uint32_t clock_start_ms = 0;    // headless: first value of the virtual clock
  uint32_t present_cost_ms = 0;   // headless: virtual time one present takes
  // headless: how many of the latest presents and palette uploads stay readable in memory
  size_t kept_presents = 2048;
  // headless: a run whose virtual clock moves further than this from its start ends the process
  // with a message (0: no limit); tests set it so that a loop that never ends fails at once.
  uint64_t virtual_time_limit_ms = 0;
  // headless: how much of the latest sound output stays readable (audio_capture.h); 0 keeps
  // none, and the capture then costs nothing
  uint32_t kept_audio_ms = 60000;
};

// Starts the chosen backend. On failure returns false with a one-line reason in *error.
bool StartBackend(const BackendOptions& options, std::string* error);
void StopBackend();
bool IsHeadless();

}  // namespace platform
