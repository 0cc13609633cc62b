#include "field/status_panels.h"

namespace zr3 {

// The panels are drawn once the party records and their renderer exist.
void DrawPartyStatus() {}

}  // namespace zr3
