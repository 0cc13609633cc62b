// zr3 in a real window on a real X server (Xvfb), ended the ways a desktop session ends it: a
// signal, the window manager closing the window, the server going away, or a signal and then
// the server's end, as a log-out does. Each run ends within two seconds and loses no file.
//
// These runs are real processes on the wall clock, so this test waits in real time: for the
// program to reach the moment under test (generously), then for it to end (two seconds).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/config_store.h"
#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros (None, Status, True, ...) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a run may take to end once the session ends it.
constexpr milliseconds kEndLimit{2000};
// How long a sanitized start-up on a busy machine may take to reach the moment under test.
constexpr milliseconds kReachLimit{120000};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A child process with its signals as a fresh session gives them (none ignored or blocked), its
// standard output and error in files, killed and reaped if the test leaves it running.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  // args[0] is looked for on the PATH when it holds no slash; keep_fd, when not -1, reaches the
  // child as descriptor 3. False when the program cannot be started.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const fs::path& output, int keep_fd = -1) {
    std::vector<std::string> arg_strings = args;
    std::vector<std::string> env_strings = env;
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::string& s : arg_strings) argv.push_back(s.data());
    for (std::string& s : env_strings) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int spawned =
        posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) pid_ = -1;
    return spawned == 0;
  }

  bool Running() {
    if (pid_ < 0 || ended_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return !ended_;
  }
  void Signal(int signal) const {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
  }
  // True when the child ended before the deadline.
  bool WaitUntil(Clock::time_point deadline) {
    while (Running()) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
  }
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// An X server of its own on a free display number; empty name when none could start.
class XServer {
 public:
  explicit XServer(const fs::path& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      failure_ = "no pipe for Xvfb's display number";
      return;
    }
    const bool started = process_.Start(
        {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x600x24"},
        {"PATH=/usr/bin:/bin"}, log, fds[1]);
    close(fds[1]);
    if (started) name_ = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (!started) {
      failure_ = "Xvfb is not installed (scripts/deps.sh installs it)";
    } else if (name_.empty()) {
      failure_ = "Xvfb did not start: " + ReadFile(log);
    }
  }

  const std::string& name() const { return name_; }
  const std::string& failure() const { return failure_; }
  // Ends the server and waits until it is gone.
  bool End() {
    process_.Signal(SIGTERM);
    return process_.WaitUntil(Clock::now() + std::chrono::seconds(10));
  }

 private:
  static std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd wait{fd, POLLIN, 0};
    while (poll(&wait, 1, 30000) == 1) {
      char c = 0;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    return number.empty() ? "" : ":" + number;
  }

  Child process_;
  std::string name_;
  std::string failure_;
};

// A connection of the test's own to the server: keys as a player presses them, and the close
// that a window manager sends. Closed before the server ends: Xlib ends the process that uses a
// connection whose server went away.
class Desk {
 public:
  explicit Desk(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~Desk() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  bool open() const { return display_ != nullptr; }
  void PressReturn() {
    if (display_ == nullptr) return;
    const KeyCode code = XKeysymToKeycode(display_, XK_Return);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 40);
    XFlush(display_);
  }
  // The window manager's close: WM_DELETE_WINDOW to every top-level window that takes it.
  bool CloseWindows() {
    if (display_ == nullptr) return false;
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
      return false;
    }
    bool sent = false;
    for (unsigned i = 0; i < count; ++i) {
      if (!TakesDelete(children[i], delete_window)) continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(delete_window);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, children[i], False, NoEventMask, &event);
      sent = true;
    }
    if (children != nullptr) XFree(children);
    XFlush(display_);
    return sent;
  }

 private:
  bool TakesDelete(Window window, Atom delete_window) {
    Atom* atoms = nullptr;
    int count = 0;
    if (XGetWMProtocols(display_, window, &atoms, &count) == 0) return false;
    bool takes = false;
    for (int i = 0; i < count; ++i) takes = takes || atoms[i] == delete_window;
    XFree(atoms);
    return takes;
  }

  Display* display_;
};

enum class Moment { StartUp, Logo, Title, Village };
enum class Ending { Term, Int, Hup, WindowClosed, ServerGone, TermThenServerGone };

struct Case {
  const char* name;
  Moment moment;
  Ending ending;
};

// Names the case in a failure's report.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

bool DisplayGoes(Ending ending) {
  return ending == Ending::ServerGone || ending == Ending::TermThenServerGone;
}

// The debug log's trace pieces that mark each moment.
const std::string kDrawOk = "DrawOk\n";
const std::string kLogoStart = "LogoStart\n";
const std::string kMapLoad = "Ld Map:\n";
// "フレームレート = " (CP932): the frame rate is measured just before the title fades in.
const std::string kFrameRate = "\x83\x74\x83\x8c\x81\x5b\x83\x80\x83\x8c\x81\x5b\x83\x67 = ";

class SessionEnd : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    fs::create_directories(work_ / "config" / "zr3");
    fs::create_directories(work_ / "run");
    fs::permissions(work_ / "run", fs::perms::owner_all);
    WriteSettings();
  }

  // Whether a piece of the debug log starts with the text.
  bool LogHas(const std::string& text) const {
    const std::vector<std::string> pieces =
        zr3::testing::LogPieces((work_ / "ZR3TXT.LOG").string());
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const std::string& piece) { return piece.starts_with(text); });
  }

  // Waits until the log says the run reached the moment; the run then goes on a second, so that
  // what the moment starts (the title's fade, the map's wipe) is under way.
  bool Reach(Moment moment, Child& zr3, const std::string& display) {
    const Clock::time_point deadline = Clock::now() + kReachLimit;
    // Polls until reached, doing step (a key press) between the polls when there is one.
    auto wait_for = [&](const std::function<bool()>& reached,
                        const std::function<void()>& step = nullptr) {
      while (!reached()) {
        if (!zr3.Running() || Clock::now() >= deadline) return false;
        if (step) step();
        std::this_thread::sleep_for(milliseconds(step ? 300 : 20));
      }
      return true;
    };
    bool reached = wait_for([&] { return LogHas(kDrawOk); });
    if (reached && moment >= Moment::Logo) {
      reached = wait_for([&] { return LogHas(kLogoStart); });
    }
    if (reached && moment >= Moment::Title) {
      reached = wait_for([&] { return LogHas(kFrameRate); });
    }
    // Without a save, 続きから始める starts the game on the new state: the village.
    if (reached && moment == Moment::Village) {
      Desk desk(display);
      std::this_thread::sleep_for(milliseconds(1000));
      reached =
          desk.open() && wait_for([&] { return LogHas(kMapLoad); }, [&] { desk.PressReturn(); });
    }
    if (reached && moment != Moment::StartUp) std::this_thread::sleep_for(milliseconds(1000));
    return reached && zr3.Running();
  }

  // Settings the run must leave as they are: nothing in these runs changes them.
  void WriteSettings() {
    platform::SetConfigFile(settings_.string());
    platform::WriteValue(kSettingsKey, "Frame", Dword(1));
    platform::SetConfigFile("");
    settings_before_ = ReadFile(settings_);
  }
  void ExpectSettingsWhole() {
    EXPECT_EQ(ReadFile(settings_), settings_before_);
    platform::SetConfigFile(settings_.string());
    const std::optional<platform::StoredValue> frame = platform::ReadValue(kSettingsKey, "Frame");
    platform::SetConfigFile("");
    ASSERT_TRUE(frame.has_value()) << "the settings file reads back";
    EXPECT_EQ(frame->bytes, Dword(1).bytes);
  }
  // The suspend file the village's entry writes is whole, or not there.
  void ExpectSavesWhole() {
    if (!fs::exists(work_ / "SAVEDATA")) return;
    for (const auto& entry : fs::directory_iterator(work_ / "SAVEDATA")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("ZR3SD") && name.ends_with(".DAT")) {
        EXPECT_EQ(fs::file_size(entry.path()), zr3::GameState::kSize) << name;
      }
    }
  }

  std::vector<std::string> Environment(const std::string& display) const {
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin",
        "HOME=" + work_.string(),
        "XDG_CONFIG_HOME=" + (work_ / "config").string(),
        "XDG_DATA_HOME=" + (work_ / "share").string(),
        "XDG_RUNTIME_DIR=" + (work_ / "run").string(),
        "DISPLAY=" + display,
        "SDL_VIDEODRIVER=x11",
        "SDL_AUDIODRIVER=dummy",
    };
    // SDL unloads the X extension libraries it opened before the leak check, which then cannot
    // name their allocations; headless runs keep the program's own leak check.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0");
    for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
  }

  static platform::StoredValue Dword(uint32_t v) {
    return {platform::ValueType::Dword,
            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
             static_cast<uint8_t>(v >> 24)}};
  }

  static constexpr const char* kSettingsKey = "SOFTWARE\\DOVMAR\\ZR3_WIN";
  TempDir temp_dir_;
  const fs::path work_ = fs::path(temp_dir_.path()).parent_path();
  const fs::path settings_ = work_ / "config" / "zr3" / "config.txt";
  std::string settings_before_;
};

TEST_P(SessionEnd, TheRunEndsWithinTwoSecondsAndLosesNoFile) {
  const Case c = GetParam();
  XServer server(work_ / "xvfb.txt");
  ASSERT_FALSE(server.name().empty()) << "no X server for this test: " << server.failure();

  Child zr3;
  const fs::path output = work_ / "zr3.txt";
  ASSERT_TRUE(zr3.Start({ZR3_BINARY_DIR "/zr3", "--data", ZR3_BINARY_DIR "/data", "--save-dir",
                         work_.string(), "/LOG"},
                        Environment(server.name()), output));
  ASSERT_TRUE(Reach(c.moment, zr3, server.name()))
      << "the run did not reach its moment: " << ReadFile(output);

  const Clock::time_point start = Clock::now();
  switch (c.ending) {
    case Ending::Term:
      zr3.Signal(SIGTERM);
      break;
    case Ending::Int:
      zr3.Signal(SIGINT);
      break;
    case Ending::Hup:
      zr3.Signal(SIGHUP);
      break;
    case Ending::WindowClosed:
      ASSERT_TRUE(Desk(server.name()).CloseWindows()) << "zr3's window takes no close";
      break;
    case Ending::TermThenServerGone:
      zr3.Signal(SIGTERM);
      [[fallthrough]];
    case Ending::ServerGone:
      ASSERT_TRUE(server.End());
      break;
  }
  const bool ended = zr3.WaitUntil(start + kEndLimit);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
  ASSERT_TRUE(ended) << "still running " << took << " ms after the session ended it";

  const std::string said = ReadFile(output);
  const int status = zr3.status();
  if (DisplayGoes(c.ending)) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
    // One line, naming the display that went away.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_NE(said.find("display " + server.name() + " "), std::string::npos) << said;
  } else if (c.ending == Ending::Hup) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << "status " << status;
  } else {
    // The orderly shut-down, to the log's last line.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(said, "");
    EXPECT_TRUE(LogHas(";--- End of debug log")) << "the shut-down's end line";
  }
  ExpectSettingsWhole();
  ExpectSavesWhole();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SessionEnd,
    ::testing::Values(
        Case{"TermThenServerGoneAtTheLogo", Moment::Logo, Ending::TermThenServerGone},
        Case{"TermThenServerGoneOnTheTitle", Moment::Title, Ending::TermThenServerGone},
        Case{"TermThenServerGoneInTheVillage", Moment::Village, Ending::TermThenServerGone},
        Case{"ServerGoneAtStartUp", Moment::StartUp, Ending::ServerGone},
        Case{"ServerGoneInTheVillage", Moment::Village, Ending::ServerGone},
        Case{"TermOnTheTitle", Moment::Title, Ending::Term},
        Case{"IntInTheVillage", Moment::Village, Ending::Int},
        Case{"HupInTheVillage", Moment::Village, Ending::Hup},
        Case{"WindowClosedAtTheLogo", Moment::Logo, Ending::WindowClosed}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
