/*
 * Turns an SDL event that matters to the game into one platform event. TranslateEvent picks a case
 * by SDL's type, hands keys, mouse buttons and window events to a helper apiece, and fills in
 * quit, motion and device changes on the spot. False means the event is to be dropped, and what
 * the output then holds has no meaning. Nothing is kept between calls: the caller passes the
 * window area each time, so mouse positions follow the size the window has at translation.
 */
#include "platform/sdl/sdl_events.h"

#include "platform/sdl/picture_area.h"

namespace platform::sdl {

// Works from scancodes, which name a key's place on the keyboard, so the mapping stays the same
// under another keyboard layout. The two Shift keys stay apart, while both Ctrl keys become one. A
// key not listed gives Key::None, on which TranslateKey drops the event.
Key KeyFromScancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_KP_0:
      return Key::Numpad0;
    case SDL_SCANCODE_KP_2:
      return Key::Numpad2;
    case SDL_SCANCODE_KP_4:
      return Key::Numpad4;
    case SDL_SCANCODE_KP_6:
      return Key::Numpad6;
    case SDL_SCANCODE_KP_8:
      return Key::Numpad8;
    case SDL_SCANCODE_KP_ENTER:
      return Key::NumpadEnter;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return Key::Ctrl;
    case SDL_SCANCODE_F1:
      return Key::F1;
    case SDL_SCANCODE_F2:
      return Key::F2;
    case SDL_SCANCODE_F3:
      return Key::F3;
    case SDL_SCANCODE_F10:
      return Key::F10;
    case SDL_SCANCODE_PRINTSCREEN:
      return Key::PrintScreen;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return Key::NumLock;
    case SDL_SCANCODE_1:
      return Key::Digit1;
    case SDL_SCANCODE_2:
      return Key::Digit2;
    case SDL_SCANCODE_3:
      return Key::Digit3;
    case SDL_SCANCODE_4:
      return Key::Digit4;
    case SDL_SCANCODE_5:
      return Key::Digit5;
    case SDL_SCANCODE_6:
      return Key::Digit6;
    case SDL_SCANCODE_7:
      return Key::Digit7;
    case SDL_SCANCODE_8:
      return Key::Digit8;
    case SDL_SCANCODE_9:
      return Key::Digit9;
    default:
      return Key::None;
  }
}

namespace {

// The codes of the device changes the music players react to: a device arrived, or is gone.
constexpr uint32_t kDeviceArrival = 0x8000;
constexpr uint32_t kDeviceRemoval = 0x8004;

bool TranslateKey(const SDL_KeyboardEvent& key, Event* event) {
  // A held key is already down; its auto-repeats carry nothing new.
  if (key.repeat != 0) return false;
  event->key = KeyFromScancode(key.keysym.scancode);
  if (event->key == Key::None) return false;
  event->type = key.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
  return true;
}

bool TranslateButton(const SDL_MouseButtonEvent& button, Rect area, Event* event) {
  if (button.button == SDL_BUTTON_LEFT) {
    event->button = MouseButton::Left;
  } else if (button.button == SDL_BUTTON_RIGHT) {
    event->button = MouseButton::Right;
  } else {
    return false;
  }
  event->type = button.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
  // SDL gives the position in window coordinates; area is where the scaled picture lies in the
  // window.
  Point p = WindowToScreen({button.x, button.y}, area);
  event->x = p.x;
  event->y = p.y;
  return true;
}

bool TranslateWindowEvent(const SDL_WindowEvent& window, Event* event) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      event->type = EventType::Activate;
      event->active = window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      return true;
    // The backend's HandleWindowChange handles the same SDL event first and clears the lost state,
    // so Restore can succeed when the game takes this Paint, unless the window has gone away
    // again.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_EXPOSED:
      event->type = EventType::Paint;
      return true;
    default:
      return false;
  }
}

}  // namespace

// The reset up front keeps values of an earlier event out of this one, since a case fills only the
// fields it needs.
bool TranslateEvent(const SDL_Event& sdl_event, Rect window_area, Event* event) {
  *event = Event{};
  switch (sdl_event.type) {
    case SDL_QUIT:
      event->type = EventType::Quit;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return TranslateKey(sdl_event.key, event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return TranslateButton(sdl_event.button, window_area, event);
    case SDL_MOUSEMOTION: {
      event->type = EventType::MouseMove;
      Point p = WindowToScreen({sdl_event.motion.x, sdl_event.motion.y}, window_area);
      event->x = p.x;
      event->y = p.y;
      return true;
    }
    case SDL_WINDOWEVENT:
      return TranslateWindowEvent(sdl_event.window, event);
    case SDL_AUDIODEVICEADDED:
    // Audio devices and joysticks share one code, so the receiver cannot tell from it which kind
    // came.
    case SDL_JOYDEVICEADDED:
      event->type = EventType::DeviceChange;
      event->code = kDeviceArrival;
      return true;
    case SDL_AUDIODEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
      event->type = EventType::DeviceChange;
      event->code = kDeviceRemoval;
      return true;
    default:
      return false;
  }
}

}  // namespace platform::sdl
