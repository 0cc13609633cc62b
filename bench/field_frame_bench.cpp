// The field's whole frame on the sample data set: a new game played headless from the title menu
// with scripted keys, timed frame by frame in the village while the hero stands, while he walks
// and while a message box is open. Each frame is measured twice: the frame's own work (processor
// time of the main thread from the start of the field's render to the end of its present: the
// layers, the figures, the windows and the present) and the whole process (processor time of
// every thread from one present to the next: input, scripts, sound and the frame). Each prints as
// microseconds a frame, as a multiple of a memcpy of the frame and as a share of a frame at 60
// frames a second; the figures are the medians over the phase's frames.
//
// The game writes its suspend file next to its data, so it runs on a copy of the sample data set
// in a directory of its own.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "engine/frame_step.h"
#include "platform/backend.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

namespace {

using namespace zr3;

constexpr double kFrameUs = 1e6 / 60;

// The keys, in virtual milliseconds: new game on the title menu (the village shows from about
// 24 s on); the hero stands, then walks right along the main street until the greeter stops him
// and talks; the message stays open four seconds before return closes it.
constexpr const char* kKeys =
    "10000 key-down down\n10040 key-up down\n"
    "10200 key-down return\n10240 key-up return\n"
    "30000 key-down right\n"
    "33000 key-up right\n"
    "38000 key-down return\n38040 key-up return\n"
    "39000 key-up f1\n";

struct Phase {
  const char* name;
  uint32_t from_ms;
  uint32_t to_ms;
  // Whether the field renders each frame; the message loop only typesets and presents, so its
  // frame's work is everything from one present to the next on the main thread.
  bool field_renders;
  std::vector<double> frame_ns;
  std::vector<double> process_ns;
};
// The hero walks from 30 s until the greeter stops him at about 31.4 s; the message opens then.
Phase phases[] = {{"village, idle", 25000, 30000, true, {}, {}},
                  {"village, walking", 30100, 31400, true, {}, {}},
                  {"village, message box open", 31700, 37900, false, {}, {}}};

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

RenderFunction field_render = nullptr;
double render_start_ns = -1;
double last_present_thread_ns = -1;
double last_present_process_ns = -1;

void TimedRender() {
  render_start_ns = Now(CLOCK_THREAD_CPUTIME_ID);
  if (field_render != nullptr) field_render();
}

// Each present closes a frame. The render is wrapped again whenever the game installed another.
void OnPresent(uint32_t time_ms) {
  const double thread_ns = Now(CLOCK_THREAD_CPUTIME_ID);
  const double process_ns = Now(CLOCK_PROCESS_CPUTIME_ID);
  for (Phase& phase : phases) {
    if (time_ms < phase.from_ms || time_ms >= phase.to_ms) continue;
    const double frame_start_ns = phase.field_renders ? render_start_ns : last_present_thread_ns;
    if (frame_start_ns >= 0) phase.frame_ns.push_back(thread_ns - frame_start_ns);
    if (last_present_process_ns >= 0)
      phase.process_ns.push_back(process_ns - last_present_process_ns);
  }
  render_start_ns = -1;
  if (RenderCallback != TimedRender) {
    field_render = RenderCallback;
    RenderCallback = TimedRender;
  }
  last_present_thread_ns = Now(CLOCK_THREAD_CPUTIME_ID);
  last_present_process_ns = Now(CLOCK_PROCESS_CPUTIME_ID);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A memcpy of the 640 x 480 frame, median of many, in processor time of the thread.
double MemcpyFrameNs() {
  std::vector<uint8_t> from(size_t{640} * 480, 7);
  std::vector<uint8_t> to(from.size());
  std::vector<double> samples;
  for (int i = 0; i < 2001; ++i) {
    const double start = Now(CLOCK_THREAD_CPUTIME_ID);
    std::memcpy(to.data(), from.data(), from.size());
    asm volatile("" : : "r"(to.data()) : "memory");
    samples.push_back(Now(CLOCK_THREAD_CPUTIME_ID) - start);
    from[i % from.size()] = static_cast<uint8_t>(i);
  }
  return Median(samples);
}

void PrintCost(const char* what, double ns, double memcpy_ns) {
  std::printf("  %-14s %8.1f us %8.1f x memcpy %7.2f %% of a 60 fps frame\n", what, ns / 1e3,
              ns / memcpy_ns, ns / 1e3 / kFrameUs * 100);
}

}  // namespace

int main() {
  char dir_template[] = "/tmp/zr3_field_bench_XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::filesystem::copy(std::string(ZR3_BINARY_DIR) + "/data", dir,
                        std::filesystem::copy_options::recursive);
  if (chdir(dir) != 0) return 1;
  platform::UseFakeGlyphs(true);
  platform::SetProgramDirectory(dir);
  InstallGameHooks();

  const double memcpy_before = MemcpyFrameNs();
  platform::BackendOptions options;
  options.headless = true;
  options.kept_presents = 0;  // as the program runs headless
  options.kept_audio_ms = 0;
  std::string error;
  if (!platform::StartBackend(options, &error) ||
      !platform::headless::LoadInputScript(kKeys, &error)) {
    std::fprintf(stderr, "cannot start the headless backend: %s\n", error.c_str());
    return 1;
  }
  platform::headless::SetPresentNotice(OnPresent);
  const int status = RunGame("");
  platform::headless::SetPresentNotice(nullptr);
  platform::StopBackend();
  const double memcpy_ns = (memcpy_before + MemcpyFrameNs()) / 2;
  std::filesystem::remove_all(dir);

  std::printf("Field frame on the sample data set (headless; medians over each phase's frames)\n");
  std::printf("memcpy of the 640 x 480 frame: %.2f us\n", memcpy_ns / 1e3);
  for (const Phase& phase : phases) {
    std::printf("%s: %zu frames\n", phase.name, phase.frame_ns.size());
    PrintCost("frame work", Median(phase.frame_ns), memcpy_ns);
    PrintCost("whole process", Median(phase.process_ns), memcpy_ns);
  }
  return status;
}
