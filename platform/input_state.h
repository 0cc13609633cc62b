// Key and pointer state, updated by whichever backend delivers input; read by the input service.
#pragma once

#include "platform/events.h"
#include "platform/types.h"

namespace platform::detail {

void SetKeyState(Key key, bool down);
void SetPointerState(Point point);  // clamped to 640x480
// Releases a key, or, when it went down and nobody has read it since, releases it right after
// its next read (a tap that is shorter than the game's polling).
void ReleaseKeyOnceSeen(Key key);
// Updates key and pointer state for an input event before it is queued.
void ApplyInputEvent(const Event& event);

}  // namespace platform::detail
