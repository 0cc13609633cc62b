#include "platform/sdl/lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform::sdl {
namespace {

// Xlib calls exit() when this returns. The exit handlers would then take the window system down
// over the connection that is gone, and that teardown can wait on it for ever; so the process
// ends here. Saves and settings are written to a temporary file and renamed, so ending between
// two writes loses nothing.
int EndProcess(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  char line[256];
  const int length =
      std::snprintf(line, sizeof line, "zr3: lost the display %s (its connection broke); ending\n",
                    name != nullptr && name[0] != '\0' ? name : "(unnamed)");
  if (length > 0) {
    const size_t size = std::min(static_cast<size_t>(length), sizeof line - 1);
    const ssize_t written = write(STDERR_FILENO, line, size);
    (void)written;
  }
  _exit(kLostDisplayStatus);
}

}  // namespace

void EndOnLostDisplay() {
  XSetIOErrorHandler(EndProcess);
}

}  // namespace platform::sdl
