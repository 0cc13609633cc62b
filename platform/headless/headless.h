// Test hooks of the headless backend: the virtual clock, scripted input and the present log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/types.h"

namespace platform::headless {

// Virtual clock.
uint32_t VirtualNow();           // reads without advancing
void AdvanceClock(uint32_t ms);  // fires the timers and script events whose times it passes
// Restarts the clock at ms: script times count from here, running timers from now on.
void SetClock(uint32_t ms);
void SetPresentCost(uint32_t ms);  // virtual time each flip or copy onto surface 0 takes

// Input script: "<virtual ms> <verb> <args>" per line, '#' comments (docs/input-script.md).
// Times count from the clock start. After the last event a quit is posted. Returns false with
// a message naming the line on a malformed script; a loaded script replaces the previous one.
bool LoadInputScript(const std::string& text, std::string* error);
bool LoadInputScriptFile(const std::string& path, std::string* error);
// Queues an event at once (tests that drive input directly).
void InjectEvent(const Event& event);

// Display loss: the display stays lost until RegainDisplay, which posts a paint event.
void LoseDisplay();
void RegainDisplay();

struct PresentRecord {
  uint32_t time_ms = 0;
  std::vector<uint8_t> pixels;        // 640x480 indices, row by row, no padding
  std::vector<PaletteEntry> palette;  // 256 entries in force at that moment
};
struct PaletteRecord {
  uint32_t time_ms = 0;
  int first = 0;
  std::vector<PaletteEntry> entries;
};
// The latest of each (BackendOptions::kept_presents, 2048 unless set), oldest first.
const std::vector<PresentRecord>& Presents();
const std::vector<PaletteRecord>& PaletteUploads();
void ClearRecords();
// Called with each present as it is recorded, while the program runs, so that a test can look at
// the frames of the moments it chooses without keeping them all; nullptr for none.
using PresentObserver = void (*)(const PresentRecord& frame);
void SetPresentObserver(PresentObserver observer);
// Called with the virtual time of each present, without a copy of the frame (the field frame's
// benchmark times frames with it); nullptr for none.
using PresentNotice = void (*)(uint32_t time_ms);
void SetPresentNotice(PresentNotice notice);
// Writes an indexed PNG of a recorded frame.
bool WriteFramePng(const PresentRecord& frame, const std::string& path);

}  // namespace platform::headless
