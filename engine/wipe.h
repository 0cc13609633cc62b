// The screen wipes that open and close the play view at map changes: 16x16 cells are covered
// with the frame picture (or a colour) in a per-cell order while the palette tints.
#pragma once

namespace zr3 {

// Steps and frames per step of the nine wipe patterns.
constexpr int kWipePatterns = 9;

// mode: low four bits the pattern, high bits stored as ViewMode; frames is the number of steps
// when ViewMode holds any of 0x10, 0x20 and 0x40.
void WipeIn(int mode, int frames);
void WipeOut(int mode, int frames);

// Fills MaskDispWork with the delay of each play-view cell.
void BuildWipePattern(int p);
// Covers, dithers or leaves each cell of the back buffer by its delay plus s.
void DrawWipeStep(int s);

}  // namespace zr3
