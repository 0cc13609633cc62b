#include "engine/screenshot.h"

namespace zr3 {

// Nothing is written until the bitmap writer exists.
void SaveScreenshot() {}

}  // namespace zr3
