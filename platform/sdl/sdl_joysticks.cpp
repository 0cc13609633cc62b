/*
 * Reads joysticks by index through handles that are opened on first use and kept in opened_ until
 * CloseAll. Capabilities and Read both go through Open, which checks the index against Count; if
 * the subsystem did not start, Count is 0 and both return false.
 */
#include "platform/sdl/sdl_joysticks.h"

#include <algorithm>

namespace platform::sdl {

namespace {
constexpr int kMaxButtons = 32;  // JoystickState::buttons has one bit each
}

Joysticks::Joysticks() {
  available_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

Joysticks::~Joysticks() {
  // Handles must be closed while the subsystem still runs.
  CloseAll();
  if (available_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int Joysticks::Count() {
  return available_ ? std::max(SDL_NumJoysticks(), 0) : 0;
}

bool Joysticks::Capabilities(int index, JoystickCaps* caps) {
  SDL_Joystick* joystick = Open(index);
  if (!joystick) return false;
  int axes = SDL_JoystickNumAxes(joystick);
  *caps = JoystickCaps{};
  if (axes >= 1) {
    caps->x_min = -32768;
    caps->x_max = 32767;
  }
  if (axes >= 2) {
    caps->y_min = -32768;
    caps->y_max = 32767;
  }
  caps->buttons = std::clamp(SDL_JoystickNumButtons(joystick), 0, kMaxButtons);
  return true;
}

bool Joysticks::Read(int index, JoystickState* state) {
  SDL_Joystick* joystick = Open(index);
  if (!joystick) return false;
  SDL_JoystickUpdate();
  // An unplugged joystick keeps its handle until CloseAll; *state is left untouched then.
  if (!SDL_JoystickGetAttached(joystick)) return false;
  int axes = SDL_JoystickNumAxes(joystick);
  *state = JoystickState{};
  if (axes >= 1) state->x = SDL_JoystickGetAxis(joystick, 0);
  if (axes >= 2) state->y = SDL_JoystickGetAxis(joystick, 1);
  int buttons = std::clamp(SDL_JoystickNumButtons(joystick), 0, kMaxButtons);
  for (int b = 0; b < buttons; ++b) {
    // Buttons 0 and 3 held give 1 | 8 = 9.
    if (SDL_JoystickGetButton(joystick, b)) state->buttons |= 1u << b;
  }
  return true;
}

void Joysticks::CloseAll() {
  for (SDL_Joystick* joystick : opened_) {
    if (joystick) SDL_JoystickClose(joystick);
  }
  opened_.clear();
}

SDL_Joystick* Joysticks::Open(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  // Index 2 on an empty list makes three null slots; a failed open leaves its slot null, so the
  // next call tries again.
  if (static_cast<size_t>(index) >= opened_.size()) opened_.resize(index + 1, nullptr);
  if (!opened_[index]) opened_[index] = SDL_JoystickOpen(index);
  return opened_[index];
}

}  // namespace platform::sdl
