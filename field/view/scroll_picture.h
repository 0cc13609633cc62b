// The scrolling picture of game mode 4: a tall picture that rises slowly through a narrowed
// play view while the game goes on. Field frames move it a quarter line, wipe steps a quarter
// line and the loading frames of a map visit a whole line.
#pragma once

#include <cstdint>

namespace zr3 {

// The data entry of the picture: its palette, then u32 width, u32 height and the pixels row by
// row (16 transparent).
constexpr int32_t kScrollPictureEntry = 0x900C;

// The picture's progress: the scroll line (the picture's rows shown so far) and the quarter
// steps towards the next one.
extern int32_t ScrollLine;
extern int32_t ScrollSubStep;

// Narrows the play view to rows 96..383, loads the picture into GameViewSave and installs its
// drawing as the renderers' overlay; false when the picture could not be loaded (the overlay
// stays installed over whatever the buffer holds).
bool StartScrollPicture();
// A quarter line.
void StepScrollPicture();
// Draws the picture into the back buffer: it rises from the bottom of the view one row a line
// and stops a third of the view's height above its bottom.
void DrawScrollPicture();
// One loading frame of the scrolling picture between the loading steps of a map visit; nothing
// outside game mode 4.
void UpdateScrollPictureWhileLoading();

}  // namespace zr3
