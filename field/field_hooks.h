// Installs the field's answers to the engine's calls (repaints, display list, scrolling picture).
#pragma once

namespace zr3 {

void InstallFieldHooks();

}  // namespace zr3
