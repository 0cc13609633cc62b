// The sample data's cut-scenes, made up for this project: the logo shown at start-up
// ("ZR3_DT10") and the opening of a new game ("ZR3_DT07"), each a text script and an archive of
// pictures drawn by code (bitmaps and 'Z' images) with a palette track.
#pragma once

#include <map>
#include <string>

#include "tools/start_up_archive.h"

namespace zr3::sample {

// File name (in the data directory) to contents: the scripts "ZR3_DT10.W", "ZR3_DT07.W" and
// "ZR3_DT07.M", the archives "ZR3_DT10.DAT" and "ZR3_DT07.DAT", and the opening's video.
std::map<std::string, tools::Bytes> CutsceneFiles();

// The cut-scenes' palette: entries 16 to 239 that their palette tracks set.
constexpr int kCutscenePaletteFirst = 16;
constexpr int kCutscenePaletteLast = 239;
// Some of the colours, for the tests that look at the frames.
constexpr uint8_t kCutsceneSkyTop = 16;   // 16..47, night blue to dawn orange
constexpr uint8_t kCutsceneHill = 48;     // 48..63, dark to light green
constexpr uint8_t kCutsceneLetters = 64;  // 64..79, grey to white
constexpr uint8_t kCutsceneGold = 80;     // 80..95, dark to light gold
constexpr uint8_t kCutsceneWater = 96;    // 96..103
constexpr uint8_t kCutsceneKey = 16;      // the colour key of the sprites and captions
// The opening's near hills start at this screen row; the waving water strip covers the rows
// from kWaterY to the screen's bottom.
constexpr int kHillsY = 280;
constexpr int kWaterY = 416;
constexpr int kWaterH = 64;

// The opening's shooting star: an AVI video in the data directory, shown at frames 52 to 75
// in this rectangle of the screen, low in the sky.
constexpr const char* kStarVideoName = "ZR3_DT07.AVI";
constexpr int kStarVideoX = 360;
constexpr int kStarVideoY = 200;
constexpr int kStarVideoWidth = 240;
constexpr int kStarVideoHeight = 80;

}  // namespace zr3::sample
