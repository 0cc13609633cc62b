// The SDL backend under SDL's dummy video driver: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    BackendOptions options;
    options.headless = false;
    std::string error;
    ASSERT_TRUE(StartBackend(options, &error)) << error;
    ASSERT_TRUE(OpenDisplay());
    window_ = sdl::CurrentWindow();
    ASSERT_NE(window_, nullptr);
    Drain();
  }
  void TearDown() override {
    sdl::SetEventWait({});
    CloseDisplay();
    EXPECT_EQ(sdl::CurrentWindow(), nullptr);
    StopBackend();
  }

  std::vector<Event> Drain() {
    std::vector<Event> events;
    Event event;
    while (PollEvent(&event)) events.push_back(event);
    return events;
  }

  void Resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    Drain();
  }

  // The colour the window shows at (x, y).
  SDL_Color WindowPixel(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    EXPECT_NE(surface, nullptr);
    EXPECT_EQ(surface->format->BytesPerPixel, 4);
    SDL_LockSurface(surface);
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    SDL_UnlockSurface(surface);
    SDL_Color c{};
    SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
    return c;
  }

  SDL_Window* window_ = nullptr;
};

constexpr Rect kScreen{0, 0, kScreenWidth, kScreenHeight};

void ExpectColour(SDL_Color c, PaletteEntry e, const char* where) {
  EXPECT_EQ(c.r, e.red) << where;
  EXPECT_EQ(c.g, e.green) << where;
  EXPECT_EQ(c.b, e.blue) << where;
}

TEST_F(SdlBackendTest, ShowsTheShownPageThroughThePaletteScaledWithBlackBorders) {
  const PaletteEntry green{10, 200, 30, 0};
  const PaletteEntry red{250, 5, 60, 0};
  const PaletteEntry black{};
  SetPalette(7, std::vector<PaletteEntry>{green});
  SetPalette(9, std::vector<PaletteEntry>{red});
  ASSERT_TRUE(Fill(kShownSurface, kScreen, 7));
  ExpectColour(WindowPixel(320, 240), green, "centre at 1:1");

  // 1600x960: the picture doubled at x 160..1439, borders on both sides.
  Resize(1600, 960);
  auto locked = Lock(kShownSurface);
  ASSERT_TRUE(locked);
  locked->bits[1 * locked->pitch + 1] = 9;
  Unlock(kShownSurface);

  ExpectColour(WindowPixel(100, 480), black, "left border");
  ExpectColour(WindowPixel(159, 0), black, "last border column");
  ExpectColour(WindowPixel(160, 0), green, "first picture column");
  ExpectColour(WindowPixel(1439, 959), green, "last picture pixel");
  ExpectColour(WindowPixel(1440, 959), black, "right border");
  // Pixel (1, 1) covers exactly window pixels 162..163 x 2..3: nearest neighbour, no blending.
  ExpectColour(WindowPixel(162, 2), red, "scaled pixel");
  ExpectColour(WindowPixel(163, 3), red, "scaled pixel");
  ExpectColour(WindowPixel(161, 2), green, "left of the scaled pixel");
  ExpectColour(WindowPixel(164, 3), green, "right of the scaled pixel");

  // A palette upload alone changes what is shown.
  SetPalette(7, std::vector<PaletteEntry>{red});
  ExpectColour(WindowPixel(800, 480), red, "after palette upload");
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  return e;
}

SDL_Event WindowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MotionEvent(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event QuitEvent() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

SDL_Event DeviceEvent(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST_F(SdlBackendTest, TranslatesInjectedSdlEvents) {
  Resize(1280, 960);  // the picture doubled, no border
  struct Case {
    const char* what;
    SDL_Event in;
    bool expected;
    Event out;
  };
  const Case cases[] = {
      {"space down",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE),
       true,
       {.type = EventType::KeyDown, .key = Key::Space}},
      {"space repeat", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1), false, {}},
      {"space up",
       KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE),
       true,
       {.type = EventType::KeyUp, .key = Key::Space}},
      {"keypad 8",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_8),
       true,
       {.type = EventType::KeyDown, .key = Key::Numpad8}},
      {"keypad enter",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER),
       true,
       {.type = EventType::KeyDown, .key = Key::NumpadEnter}},
      {"right ctrl",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL),
       true,
       {.type = EventType::KeyDown, .key = Key::Ctrl}},
      {"right shift",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT),
       true,
       {.type = EventType::KeyDown, .key = Key::RightShift}},
      {"num lock",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_NUMLOCKCLEAR),
       true,
       {.type = EventType::KeyDown, .key = Key::NumLock}},
      {"print screen",
       KeyEvent(SDL_KEYUP, SDL_SCANCODE_PRINTSCREEN),
       true,
       {.type = EventType::KeyUp, .key = Key::PrintScreen}},
      {"f10",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F10),
       true,
       {.type = EventType::KeyDown, .key = Key::F10}},
      {"digit 9",
       KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_9),
       true,
       {.type = EventType::KeyDown, .key = Key::Digit9}},
      {"unused key", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), false, {}},
      {"motion", MotionEvent(641, 481), true, {.type = EventType::MouseMove, .x = 320, .y = 240}},
      {"right button",
       ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 1279),
       true,
       {.type = EventType::MouseDown, .button = MouseButton::Right, .x = 10, .y = 479}},
      {"left up",
       ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0),
       true,
       {.type = EventType::MouseUp, .button = MouseButton::Left}},
      {"middle button", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0), false, {}},
      {"focus lost",
       WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
       true,
       {.type = EventType::Activate, .active = false}},
      {"focus gained",
       WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
       true,
       {.type = EventType::Activate, .active = true}},
      {"shown", WindowEvent(SDL_WINDOWEVENT_SHOWN), true, {.type = EventType::Paint}},
      {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), true, {.type = EventType::Paint}},
      {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), true, {.type = EventType::Paint}},
      {"maximised", WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), true, {.type = EventType::Paint}},
      {"window close", QuitEvent(), true, {.type = EventType::Quit}},
      {"audio device added",
       DeviceEvent(SDL_AUDIODEVICEADDED),
       true,
       {.type = EventType::DeviceChange, .code = 0x8000}},
      {"audio device removed",
       DeviceEvent(SDL_AUDIODEVICEREMOVED),
       true,
       {.type = EventType::DeviceChange, .code = 0x8004}},
      {"joystick added",
       DeviceEvent(SDL_JOYDEVICEADDED),
       true,
       {.type = EventType::DeviceChange, .code = 0x8000}},
      {"joystick removed",
       DeviceEvent(SDL_JOYDEVICEREMOVED),
       true,
       {.type = EventType::DeviceChange, .code = 0x8004}},
  };
  for (const Case& c : cases) {
    SDL_Event in = c.in;
    ASSERT_EQ(SDL_PushEvent(&in), 1) << c.what;
    const std::vector<Event> got = Drain();
    if (!c.expected) {
      EXPECT_TRUE(got.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].type, c.out.type) << c.what;
    EXPECT_EQ(got[0].key, c.out.key) << c.what;
    EXPECT_EQ(got[0].button, c.out.button) << c.what;
    EXPECT_EQ(got[0].active, c.out.active) << c.what;
    EXPECT_EQ(got[0].x, c.out.x) << c.what;
    EXPECT_EQ(got[0].y, c.out.y) << c.what;
    EXPECT_EQ(got[0].code, c.out.code) << c.what;
  }
  // The key state follows the events: space went up, keypad 8 is still held.
  EXPECT_FALSE(KeyIsDown(Key::Space));
  EXPECT_TRUE(KeyIsDown(Key::Numpad8));
  EXPECT_EQ(PointerPosition().x, 320);
  EXPECT_EQ(PointerPosition().y, 240);
}

// A minimised window is a display switched away: the surfaces are lost and cannot be restored
// until the window is back, when a repaint is asked for.
TEST_F(SdlBackendTest, MinimisingLosesTheDisplayUntilTheWindowIsRestored) {
  SDL_Event minimised = WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  ASSERT_EQ(SDL_PushEvent(&minimised), 1);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(IsLost(kShownSurface));
  EXPECT_FALSE(Restore(kShownSurface));
  EXPECT_FALSE(Lock(kBackSurface).has_value());

  SDL_Event restored = WindowEvent(SDL_WINDOWEVENT_RESTORED);
  ASSERT_EQ(SDL_PushEvent(&restored), 1);
  const std::vector<Event> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, EventType::Paint);
  EXPECT_TRUE(Restore(kShownSurface));
  EXPECT_FALSE(IsLost(kShownSurface));
  EXPECT_TRUE(Lock(kBackSurface).has_value());
  Unlock(kBackSurface);
}

// The waits for SDL's next event, counted: a poll of a shown window never waits; while the
// window is minimised or hidden an empty poll waits 10 ms for SDL's next event rather than
// spin, and a poll with an event queued returns it at once.
TEST_F(SdlBackendTest, AnEmptyPollWaitsOnlyWhileTheWindowIsMinimisedOrHidden) {
  std::vector<int> waits;
  sdl::SetEventWait([&waits](int ms) {
    waits.push_back(ms);
    return false;
  });
  Event event;
  EXPECT_FALSE(PollEvent(&event));
  EXPECT_TRUE(waits.empty()) << "shown";

  const auto away_and_back = [&](const char* what, auto leave, auto come_back) {
    SCOPED_TRACE(what);
    waits.clear();
    leave();
    EXPECT_FALSE(PollEvent(&event));
    EXPECT_TRUE(IsLost(kShownSurface));
    EXPECT_FALSE(PollEvent(&event));
    EXPECT_EQ(waits, (std::vector<int>{10, 10}));
    Event notice;
    notice.type = EventType::Notify;
    PostEvent(notice);
    ASSERT_TRUE(PollEvent(&event));
    EXPECT_EQ(event.type, EventType::Notify);
    EXPECT_EQ(waits.size(), 2u) << "an event was queued";

    come_back();
    const std::vector<Event> got = Drain();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].type, EventType::Paint);
    ASSERT_TRUE(Restore(kShownSurface));
    waits.clear();
    EXPECT_FALSE(PollEvent(&event));
    EXPECT_TRUE(waits.empty()) << "shown again";
  };
  away_and_back(
      "minimised",
      [] {
        SDL_Event minimised = WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        SDL_PushEvent(&minimised);
      },
      [] {
        SDL_Event restored = WindowEvent(SDL_WINDOWEVENT_RESTORED);
        SDL_PushEvent(&restored);
      });
  away_and_back(
      "hidden", [this] { SDL_HideWindow(window_); }, [this] { SDL_ShowWindow(window_); });
}

// An idle wait with nothing queued waits for SDL's next event, at most 100 ms at a time.
TEST_F(SdlBackendTest, AnIdleWaitWaitsForSdlsNextEventInSlicesOf100Ms) {
  std::vector<int> waits;
  sdl::SetEventWait([&waits](int ms) {
    waits.push_back(ms);
    return false;
  });
  IdleFor(0);
  IdleFor(1);
  IdleFor(100);
  IdleFor(101);
  EXPECT_EQ(waits, (std::vector<int>{1, 100, 100}));
  Event notice;
  notice.type = EventType::Notify;
  PostEvent(notice);
  IdleFor(50);
  EXPECT_EQ(waits.size(), 3u) << "an event was queued";
  Drain();
}

TEST_F(SdlBackendTest, SettingThePointerMovesTheMouseInWindowCoordinates) {
  Resize(1920, 1080);  // picture at x 240..1679, 2.25 times
  SetPointerPosition({123, 45});
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 240 + 277);  // the first window column that shows screen column 123
  EXPECT_EQ(y, 102);
  Drain();
  EXPECT_EQ(PointerPosition().x, 123);
  EXPECT_EQ(PointerPosition().y, 45);
}

// An idle wait woken by a quick tap (press and release already queued) keeps their order: the
// key reads as released, as it is, and a moved pointer after it counts as moved.
TEST_F(SdlBackendTest, AnIdleWaitKeepsTheOrderOfTheEventsThatWokeIt) {
  for (SDL_Event e : {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT),
                      KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT), MotionEvent(100, 50)}) {
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  IdleFor(50);
  const std::vector<Event> got = Drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, EventType::KeyDown);
  EXPECT_EQ(got[1].type, EventType::KeyUp);
  EXPECT_EQ(got[2].type, EventType::MouseMove);
  EXPECT_FALSE(KeyIsDown(Key::Left));
  EXPECT_EQ(PointerPosition().x, 100);
}

TEST_F(SdlBackendTest, EventsPostedFromAnotherThreadArrive) {
  std::thread poster([] {
    Event e;
    e.type = EventType::Notify;
    e.code = 7;
    e.param1 = 8;
    PostEvent(e);
  });
  poster.join();
  const std::vector<Event> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, EventType::Notify);
  EXPECT_EQ(got[0].code, 7u);
  EXPECT_EQ(got[0].param1, 8u);
}

// No display server and no driver named: SDL would fall back to a driver that shows nothing
// and the program would run on unseen, so the backend refuses to start.
TEST(SdlBackendStart, WithoutADisplayTheBackendRefusesToStart) {
  char runtime[] = "/tmp/zr3-sdl-XXXXXX";  // an empty runtime directory: no Wayland socket
  ASSERT_NE(mkdtemp(runtime), nullptr);
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  BackendOptions options;
  std::string error;
  const bool started = StartBackend(options, &error);
  const std::string driver = started ? SDL_GetCurrentVideoDriver() : "";
  StopBackend();
  rmdir(runtime);
  // A console with its own graphics device (KMS) is a real display.
  if (started && driver != "offscreen" && driver != "dummy") GTEST_SKIP() << driver;
  EXPECT_FALSE(started) << driver;
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

// Without a sound card the ALSA library would print a dozen lines for each try of the device;
// the backend keeps it quiet and says once that sound is off.
TEST_F(SdlBackendTest, WithoutASoundDeviceOneLineSaysSoundIsOff) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", "/nonexistent/zr3-alsa.conf", 1);  // no device whatever the machine
  detail::ForgetNoSoundReport();
  testing::internal::CaptureStderr();
  const bool first = OpenAudio();
  const bool second = !first && OpenAudio();
  const std::string said = testing::internal::GetCapturedStderr();
  CloseAudio();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("ALSA_CONFIG_PATH");
  if (first) GTEST_SKIP() << "a sound device opened";
  EXPECT_FALSE(second);
  EXPECT_TRUE(said.starts_with("zr3: sound is off: ")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

}  // namespace
}  // namespace platform
