// The scrolling picture shown over the field in game mode 4.
#pragma once

namespace zr3 {

// Advances the scrolling picture by a quarter line.
void StepScrollPicture();

}  // namespace zr3
