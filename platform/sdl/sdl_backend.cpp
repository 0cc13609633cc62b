// The SDL2 backend: a window that shows surface 0 scaled to fit, real time, and SDL's input.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/backend_impl.h"
#include "platform/display.h"
#include "platform/input_state.h"
#include "platform/sdl/lost_display.h"
#include "platform/sdl/picture_area.h"
#include "platform/sdl/pixel_conversion.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_joysticks.h"
#include "platform/sdl/timer_threads.h"
#include "platform/surfaces.h"

namespace platform {
namespace sdl {
namespace {

constexpr const char* kWindowTitle = "ゾルテア Ⅲ";
// How long a poll of a hidden or minimised window waits for SDL's next event.
constexpr int kAwayWaitMs = 10;
// The longest single idle wait: a caller polls again at least this often.
constexpr uint32_t kIdleSliceMs = 100;
SDL_Window* current_window = nullptr;

EventWait& InstalledEventWait() {
  static EventWait wait;
  return wait;
}

bool WaitForSdlEvent(int ms) {
  if (InstalledEventWait()) return InstalledEventWait()(ms);
  return SDL_WaitEventTimeout(nullptr, ms) != 0;
}

class SdlBackend final : public detail::Backend {
 public:
  explicit SdlBackend(const BackendOptions& options) : fullscreen_(options.fullscreen) {}
  ~SdlBackend() override;
  bool Start(std::string* error);

  uint32_t NowMs() override { return SDL_GetTicks(); }
  void SleepMs(uint32_t ms) override { SDL_Delay(ms); }
  void YieldThread() override { std::this_thread::yield(); }
  void IdleUntil(uint32_t deadline_ms) override {
    const auto left = static_cast<int32_t>(deadline_ms - SDL_GetTicks());
    if (left > 0) IdleFor(static_cast<uint32_t>(left));
  }
  void IdleFor(uint32_t timeout_ms) override;
  TimerId StartPeriodicTimer(uint32_t period_ms, std::function<void()> callback) override {
    return timers_.Start(period_ms, std::move(callback));
  }
  void StopPeriodicTimer(TimerId id) override { timers_.Stop(id); }

  bool PollEvent(Event* event) override;
  void PostEvent(const Event& event) override;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void ShowPicture() override;
  void WaitVerticalBlank() override;
  std::optional<int> MonitorFrequency() override;

  bool OpenAudio(detail::Mixer* mixer) override { return audio_.Open(mixer); }
  void CloseAudio() override { audio_.Close(); }

  void SetPointerPosition(Point point) override;
  int JoystickCount() override { return joysticks_->Count(); }
  bool JoystickCapabilities(int index, JoystickCaps* caps) override {
    return joysticks_->Capabilities(index, caps);
  }
  bool ReadJoystick(int index, JoystickState* state) override {
    return joysticks_->Read(index, state);
  }

 private:
  void PumpSdlEvents();
  bool QueueEmpty();
  void HandleWindowChange(const SDL_Event& sdl_event);
  Rect WindowArea();
  bool ConvertShownPage();

  bool fullscreen_;
  bool sdl_started_ = false;
  const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  TimerThreads timers_;
  SdlAudio audio_;
  std::unique_ptr<Joysticks> joysticks_;
  // Events from SDL and from other threads meet here, in the order they arrived.
  std::mutex queue_mutex_;
  std::deque<Event> queue_;
};

SdlBackend::~SdlBackend() {
  timers_.StopAll();
  audio_.Close();
  CloseDisplay();
  joysticks_.reset();
  if (sdl_started_) SDL_Quit();
}

// With no display reachable SDL falls back to a driver that shows nothing, and the program
// would run on unseen; only a driver asked for by name (tests use "dummy") may be such a one.
bool ShowsNothingUnasked() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked != nullptr && asked[0] != '\0') return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool SdlBackend::Start(std::string* error) {
  // Before SDL opens its connections, and again after, in case its start-up put its own in place.
  EndOnLostDisplay();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot start the SDL video driver: ") + SDL_GetError();
    return false;
  }
  sdl_started_ = true;
  EndOnLostDisplay();
  if (ShowsNothingUnasked()) {
    *error = "no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)";
    return false;
  }
  // Without a joystick subsystem the game simply sees no joystick.
  joysticks_ = std::make_unique<Joysticks>();
  return true;
}

bool SdlBackend::PollEvent(Event* event) {
  PumpSdlEvents();
  // A hidden or minimised window keeps every wait pumping until it is back; wait for SDL's
  // next event there instead of spinning a processor. A shown window's poll returns at once.
  if (IsLost(kShownSurface) && QueueEmpty() && WaitForSdlEvent(kAwayWaitMs)) {
    PumpSdlEvents();
  }
  std::lock_guard lock(queue_mutex_);
  if (queue_.empty()) return false;
  *event = queue_.front();
  queue_.pop_front();
  return true;
}

bool SdlBackend::QueueEmpty() {
  std::lock_guard lock(queue_mutex_);
  return queue_.empty();
}

// SDL's own queue wakes the wait; an event that another thread posted into ours is seen at the
// next poll, which comes at the deadline at the latest. The wait leaves SDL's events where they
// are: taken out and pushed back, the first would go behind those queued with it, and a key
// pressed and released while the game was busy would end held.
void SdlBackend::IdleFor(uint32_t timeout_ms) {
  if (timeout_ms == 0 || !QueueEmpty()) return;
  WaitForSdlEvent(static_cast<int>(std::min<uint32_t>(timeout_ms, kIdleSliceMs)));
}

void SdlBackend::PostEvent(const Event& event) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(event);
}

void SdlBackend::PumpSdlEvents() {
  SDL_Event sdl_event;
  while (SDL_PollEvent(&sdl_event)) {
    HandleWindowChange(sdl_event);
    Event event;
    if (!TranslateEvent(sdl_event, WindowArea(), &event)) continue;
    detail::ApplyInputEvent(event);
    PostEvent(event);
  }
}

void SdlBackend::HandleWindowChange(const SDL_Event& sdl_event) {
  if (sdl_event.type == SDL_JOYDEVICEADDED || sdl_event.type == SDL_JOYDEVICEREMOVED) {
    joysticks_->CloseAll();
    return;
  }
  if (sdl_event.type != SDL_WINDOWEVENT) return;
  switch (sdl_event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      // As a full-screen display switched away: the surfaces are lost and every wait stands
      // still until the window comes back.
      detail::SetLost(true);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      // The same, unless a show has undone the hide already (SDL hides and shows the window
      // while it makes the renderer).
      if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0) detail::SetLost(true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Back: the Paint event that follows lets the game restore the surfaces and repaint.
      detail::SetLost(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      detail::SetLost(false);
      ShowPicture();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The picture is scaled to the new size at once; the game repaints on its Paint event.
      ShowPicture();
      break;
    default:
      break;
  }
}

Rect SdlBackend::WindowArea() {
  if (!window_) return PictureArea(kScreenWidth, kScreenHeight);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return PictureArea(width, height);
}

bool SdlBackend::OpenDisplay() {
  if (window_) return true;
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth, kScreenHeight, flags);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (!texture_) {
    CloseDisplay();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // The game draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  current_window = window_;
  ShowPicture();
  return true;
}

void SdlBackend::CloseDisplay() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  current_window = nullptr;
}

bool SdlBackend::ConvertShownPage() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  const detail::ShownPage shown = detail::ShownPixels();
  ConvertIndexedPixels(shown.bits, shown.pitch, detail::CurrentPalette(),
                       static_cast<uint8_t*>(pixels), pitch, kScreenWidth, kScreenHeight);
  SDL_UnlockTexture(texture_);
  return true;
}

void SdlBackend::ShowPicture() {
  if (!texture_ || !ConvertShownPage()) return;
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rect area = PictureArea(width, height);
  const SDL_Rect target{area.left, area.top, area.Width(), area.Height()};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

// Sleeps to the next 1/60 s boundary of a steady clock: presents do not wait for the
// monitor, so this only paces.
void SdlBackend::WaitVerticalBlank() {
  using std::chrono::nanoseconds;
  const nanoseconds frame(1'000'000'000 / 60);
  const nanoseconds since = std::chrono::steady_clock::now() - epoch_;
  std::this_thread::sleep_until(epoch_ + (since / frame + 1) * frame);
}

std::optional<int> SdlBackend::MonitorFrequency() {
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_DisplayMode mode;
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return std::nullopt;
  }
  return mode.refresh_rate;
}

void SdlBackend::SetPointerPosition(Point point) {
  if (!window_) return;
  const Point target = ScreenToWindow(point, WindowArea());
  SDL_WarpMouseInWindow(window_, target.x, target.y);
}

}  // namespace

SDL_Window* CurrentWindow() {
  return current_window;
}

void SetEventWait(EventWait wait) {
  InstalledEventWait() = std::move(wait);
}

}  // namespace sdl

namespace detail {

std::unique_ptr<Backend> MakeSdlBackend(const BackendOptions& options, std::string* error) {
  auto backend = std::make_unique<sdl::SdlBackend>(options);
  if (!backend->Start(error)) return nullptr;
  return backend;
}

}  // namespace detail
}  // namespace platform
