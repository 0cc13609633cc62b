#include "field/scroll_picture.h"

namespace zr3 {

// Nothing scrolls until the scrolling picture exists.
void StepScrollPicture() {}
void UpdateScrollPictureWhileLoading() {}

}  // namespace zr3
