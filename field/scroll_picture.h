// The scrolling picture shown over the field in game mode 4.
#pragma once

namespace zr3 {

// Advances the scrolling picture by a quarter line.
void StepScrollPicture();
// One loading frame of the scrolling picture between the loading steps of a map visit; nothing
// outside game mode 4.
void UpdateScrollPictureWhileLoading();

}  // namespace zr3
