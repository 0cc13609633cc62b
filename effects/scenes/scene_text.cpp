/*
 * Builds the command lists of the eight scenes and plays one of them a frame at a time. A frame
 * count of 0 means that the next step reads a new command; its handler then reads the operands and
 * returns the count to 0 when done. Text is drawn onto what earlier steps left on the screen, and
 * fading works by reading those pixels back, so the area under the text must persist between
 * frames. The frame picture supplies the background wherever text disappears.
 */
#include "effects/scenes/scene_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/input.h"

namespace zr3 {

SceneTextCursor SceneText;

namespace {

constexpr uint16_t kLineHeight = 20;
constexpr uint16_t kFirstLineY = 320;
constexpr uint16_t kLineGap = 22;
constexpr uint16_t kClosingHeight = 100;
constexpr int kPausesAfterGroup = 5;
constexpr uint16_t kPauseFrames = 10;
constexpr uint16_t kFadeFrames = 16;
constexpr uint16_t kBlockFrames = 32;
constexpr int kTextX = 120;
constexpr int kTextWidth = 400;
constexpr int kTrailLeft = 88;
constexpr int kTrailRight = 551;
constexpr double kFourDegrees = 4 * 0.0174532925194444;
constexpr double kPhaseStep = 0.1;

struct Group {
  std::initializer_list<uint16_t> rows;  // source rows of its lines
  uint16_t wipe;                         // height of the wipe after it
};

// Each line a pause and a wave-in, a new line every 22 rows from 320; after a group five pauses
// and its wipe; after the last a pause, the closing block and the end.
std::vector<uint16_t> BuildCommands(std::initializer_list<Group> groups, uint16_t closing,
                                    bool first_pause = true) {
  std::vector<uint16_t> list;
  for (const Group& g : groups) {
    uint16_t y = kFirstLineY;
    for (uint16_t row : g.rows) {
      // With first_pause false only the very first pause is dropped, since the list is no longer
      // empty at the second line.
      if (first_pause || !list.empty()) list.push_back(kScenePause);
      // The second line of scene 0 becomes wave-in, y 342, source row 80, height 20.
      list.insert(list.end(), {kSceneWaveIn, y, row, kLineHeight});
      y = static_cast<uint16_t>(y + kLineGap);
    }
    list.insert(list.end(), kPausesAfterGroup, kScenePause);
    list.insert(list.end(), {kSceneWipe, kFirstLineY, g.wipe});
  }
  list.insert(list.end(),
              {kScenePause, kSceneFadeIn, kFirstLineY, closing, kClosingHeight, kSceneEnd});
  return list;
}

// A wipe must cover its group's lines at 22 rows each, so three lines take 66 and four take 88; a
// shorter one would leave text on the screen.
const std::array<std::vector<uint16_t>, 8> kSceneCommands = {
    BuildCommands({{{60, 80, 100}, 66}, {{120}, 110}, {{140, 160, 180, 200}, 88}}, 240),
    BuildCommands({{{100, 120, 140}, 66}, {{160, 180, 200}, 66}, {{220, 240, 260}, 66}}, 300),
    BuildCommands({{{60, 80, 100}, 88}, {{120, 140}, 66}, {{160, 180, 200, 220}, 88}}, 260),
    BuildCommands({{{60, 80, 100}, 66},
                   {{120, 140, 160}, 66},
                   {{180, 200}, 44},
                   {{220, 240, 260, 280}, 88},
                   {{300, 320}, 44},
                   {{340, 360, 380}, 66},
                   {{400, 420, 440}, 66}},
                  480),
    BuildCommands({{{0, 20, 40}, 66},
                   {{60, 80, 100}, 66},
                   {{120}, 66},
                   {{140, 160, 180}, 66},
                   {{200, 220, 240, 260}, 88}},
                  300, false),
    BuildCommands({{{60, 80, 100}, 88}, {{120, 140}, 110}, {{160, 180, 200, 220}, 88}}, 260),
    BuildCommands({{{40, 60}, 44}, {{80, 100, 120}, 88}, {{140, 160, 180}, 66}}, 220),
    BuildCommands({{{60, 80, 100}, 66},
                   {{120, 140}, 44},
                   {{160, 180, 200}, 66},
                   {{220}, 44},
                   {{240, 260}, 88}},
                  300),
};

// Screen pixel access clipped to the locked view; outside it reads as 0 and takes no writes.
uint8_t ScreenAt(const PixelView& v, int x, int y) {
  return (x >= 0 && y >= 0 && x < v.width && y < v.height) ? v.Row(y)[x] : 0;
}
void ScreenSet(const PixelView& v, int x, int y, uint8_t value) {
  if (x >= 0 && y >= 0 && x < v.width && y < v.height) v.Row(y)[x] = value;
}

// The rows of a block that lie on the screen, as an end row: nothing beyond it is visited.
int BlockEnd(const PixelView& v, int y0, int rows) {
  return std::min(y0 + rows, v.height);
}

// Values up to floor go back to the frame picture, the rest of the ink ramp fades one level.
void Decay(const SceneTextTarget& t, int y0, int rows, int left, int right, uint8_t floor) {
  for (int y = y0; y < BlockEnd(t.screen, y0, rows); ++y) {
    for (int x = left; x <= right; ++x) {
      const uint8_t v = ScreenAt(t.screen, x, y);
      // With floor 1, ink of 15 needs 14 passes to reach 1 and is replaced by the background on
      // the 15th. Values above 15 are not ink and stay as they are.
      if (v <= floor) {
        ScreenSet(t.screen, x, y, t.frame->At(x, y));
      } else if (v <= 15) {
        ScreenSet(t.screen, x, y, static_cast<uint8_t>(v - 1));
      }
    }
  }
}

}  // namespace

// The span points into the constant table, so it stays valid while a cursor runs through it. An
// empty one makes the cursor read the end command at once.
std::span<const uint16_t> SceneCommands(int scene) {
  if (scene < 0 || scene >= static_cast<int>(kSceneCommands.size())) return {};
  return kSceneCommands[static_cast<size_t>(scene)];
}

void SceneTextCursor::Reset(std::span<const uint16_t> list) {
  *this = SceneTextCursor{};
  commands = list;
}

// Serves operands as well as commands; an operand missing at the list's end reads as 0, the value
// of kSceneEnd.
uint16_t SceneTextCursor::Read() {
  return next < commands.size() ? commands[next++] : uint16_t{kSceneEnd};
}

bool SceneTextCursor::SceneCommandStep(const SceneTextTarget& target) {
  if (frame == 0) command = Read();
  switch (command) {
    case kSceneEnd:
      // A nonzero frame stops the next step from reading on, so the end command repeats until a
      // key is seen.
      frame = 1;
      return (InputEdge & (kInputConfirm | kInputCancel)) == 0;
    case kSceneWaveIn:
      WaveIn(target);
      break;
    case kSceneWipe:
      Wipe(target);
      break;
    case kScenePause:
      // Counts down, unlike the other commands: the first call sets 10 and leaves 9, and the tenth
      // reaches 0.
      if (frame == 0) frame = kPauseFrames;
      --frame;
      break;
    case kSceneFadeIn:
      FadeIn(target);
      break;
    default:
      frame = 0;
      break;
  }
  return true;
}

// Runs 32 frames. In the first 16 the line sways with shrinking amplitude, 15 down to 0, while its
// ink rises from 1 to 15; in the rest it stands still and the trail around it fades. The phase is
// not reset between lines, so the wave carries on from one to the next.
void SceneTextCursor::WaveIn(const SceneTextTarget& t) {
  if (frame == 0) {
    y = Read();
    source_row = Read();
    height = Read();
  }
  phase += kPhaseStep;
  const bool waving = frame < kFadeFrames;
  amplitude = waving ? kFadeFrames - 1 - frame : 0;
  const uint8_t ink = waving ? static_cast<uint8_t>(frame == 0 ? 1 : frame) : 15;
  // Decay comes before the drawing, so that the ink of earlier positions fades and the current one
  // is drawn at full level. Its columns extend 32 pixels beyond the text on both sides, more than
  // the largest sway of 15.
  Decay(t, y, height, kTrailLeft, kTrailRight, 2);
  for (int r = 0; y + r < BlockEnd(t.screen, y, height); ++r) {
    // Each row is 4 degrees further along the sine, so a 20-row line shows less than a quarter
    // wave. The cast drops the fraction towards zero.
    const int offset = static_cast<int>(std::sin(r * kFourDegrees + phase) * amplitude);
    for (int c = 0; c < kTextWidth; ++c) {
      const uint8_t p = t.text->At(c, source_row + r);
      if (p == 0) continue;
      const int x = kTextX + offset + c;
      if (waving) {
        // While swaying, every text pixel takes the same ink, whatever its own level.
        ScreenSet(t.screen, x, y + r, ink);
      } else if (p > ScreenAt(t.screen, x, y + r)) {
        ScreenSet(t.screen, x, y + r, p);
      }
    }
  }
  if (++frame == kBlockFrames) frame = 0;
}

void SceneTextCursor::Wipe(const SceneTextTarget& t) {
  if (frame == 0) {
    y = Read();
    height = Read();
  }
  // Sixteen calls fade the text; the seventeenth makes the exact copy and frees the cursor for the
  // next command.
  if (frame < kFadeFrames) {
    Decay(t, y, height, kTextX, kTextX + kTextWidth - 1, 1);
    ++frame;
    return;
  }
  for (int r = y; r < BlockEnd(t.screen, y, height); ++r) {
    for (int x = kTextX; x < kTextX + kTextWidth; ++x) ScreenSet(t.screen, x, r, t.frame->At(x, r));
  }
  frame = 0;
}

// Raises the block in place with no sway or decay. Each pixel stops at its own level, so a 5 is
// full from frame 5 on, and levels are capped at 15. Frames 16 to 31 draw nothing and just hold
// the block on the screen.
void SceneTextCursor::FadeIn(const SceneTextTarget& t) {
  if (frame == 0) {
    y = Read();
    source_row = Read();
    height = Read();
  }
  if (frame < kFadeFrames) {
    const uint8_t level = static_cast<uint8_t>(frame == 0 ? 1 : frame);
    for (int r = 0; y + r < BlockEnd(t.screen, y, height); ++r) {
      for (int c = 0; c < kTextWidth; ++c) {
        const uint8_t p = t.text->At(c, source_row + r);
        if (p != 0) ScreenSet(t.screen, kTextX + c, y + r, p < level ? p : level);
      }
    }
  }
  if (++frame == kBlockFrames) frame = 0;
}

}  // namespace zr3
