// Joysticks through SDL's joystick API, opened on first use by index.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input.h"

namespace platform::sdl {

class Joysticks {
 public:
  Joysticks();
  Joysticks(const Joysticks&) = delete;
  Joysticks& operator=(const Joysticks&) = delete;
  ~Joysticks();

  int Count();
  // Axes range over -32768..32767; a missing axis has the range 0..0 and reads 0.
  bool Capabilities(int index, JoystickCaps* caps);
  bool Read(int index, JoystickState* state);
  // Devices came or went: indices may now name other devices.
  void CloseAll();

 private:
  SDL_Joystick* Open(int index);

  bool available_ = false;
  std::vector<SDL_Joystick*> opened_;
};

}  // namespace platform::sdl
