// The field's screen-cell tables and display list.
#pragma once

namespace zr3 {

// Asks for a full redraw of the next field frame.
void ResetDispWork();

}  // namespace zr3
