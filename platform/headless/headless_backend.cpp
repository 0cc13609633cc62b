// The headless backend: a virtual clock, scripted input and a record of every present.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend_impl.h"
#include "platform/display.h"
#include "platform/headless/audio_capture.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input.h"
#include "platform/input_state.h"
#include "platform/surfaces.h"

namespace platform::headless {
namespace {

// Reported as the monitor's frequency.
constexpr int kFrameRate = 60;
// The middle of an axis, where the stick rests until a script moves it.
constexpr int kJoystickCentre = 32767;

// The latest records in slots that are used again: once the ring is full a new record takes
// the oldest slot with its buffers, so recording allocates nothing more. With no slots, a
// single scratch record serves whoever needs the latest one (the frame files).
template <typename T>
class RecordRing {
 public:
  explicit RecordRing(size_t capacity) : capacity_(capacity) {}

  bool Keeps() const { return capacity_ > 0; }

  // The slot for a new record, holding whatever an older record left in it.
  T& Next() {
    // Every caller gets the same scratch record, so its content lasts only until the next call.
    if (capacity_ == 0) return scratch_;
    if (records_.size() < capacity_) return records_.emplace_back();
    // With capacity 3, the fourth record takes slot 0 and oldest_ becomes 1. Callers must set
    // every field, since the slot still holds the old record.
    T& slot = records_[oldest_];
    oldest_ = (oldest_ + 1) % capacity_;
    return slot;
  }

  // Oldest first.
  const std::vector<T>& InOrder() {
    // Slots holding D, B, C with oldest_ at 1 are turned into B, C, D, and oldest_ goes back to 0
    // so that B is the next to be replaced. The caller gets the live storage, so later records
    // change what it sees.
    std::rotate(records_.begin(), records_.begin() + static_cast<ptrdiff_t>(oldest_),
                records_.end());
    oldest_ = 0;
    return records_;
  }

  void Clear() {
    // This frees the slots' buffers too, so the ring fills and allocates afresh. The scratch
    // record is untouched.
    records_.clear();
    oldest_ = 0;
  }

 private:
  size_t capacity_;
  std::vector<T> records_;
  size_t oldest_ = 0;  // the slot the next record takes once the ring is full
  T scratch_;
};

// Appends the shown page row by row to the record's emptied buffer, which keeps its capacity
// from one use of the slot to the next: no allocation once the slot has held a frame, and no
// clearing of the pixels at all.
void CopyShownPage(PresentRecord* record) {
  const detail::ShownPage shown = detail::ShownPixels();
  constexpr size_t kRow = kScreenWidth;
  record->pixels.clear();
  record->pixels.reserve(kRow * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    // Rows lie pitch bytes apart, which may differ from the screen's width, so each is copied by
    // itself and any padding is left out.
    const uint8_t* row = shown.bits + static_cast<size_t>(y) * shown.pitch;
    record->pixels.insert(record->pixels.end(), row, row + kRow);
  }
  record->palette.assign(detail::CurrentPalette(), detail::CurrentPalette() + 256);
}

bool SameColour(const PaletteEntry& a, const PaletteEntry& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class HeadlessBackend;
// The newest backend. Each one remembers its predecessor in previous_live_ and puts it back when
// destroyed.
HeadlessBackend* live = nullptr;
// The observer and the notice stand outside the backend, so they can be set before one exists and
// carry over to the next.
PresentObserver present_observer = nullptr;
PresentNotice present_notice = nullptr;

// Virtual time moves as the program calls in: NowMs, YieldThread and an empty PollEvent each cost
// 1 ms, and sleeps, presents and blank waits cost their own length. A loop waiting on the clock or
// the queue therefore still reaches its timers and script events. The clock finds script events
// through the private Schedule base, using NextDue and RunNext.
class HeadlessBackend final : public detail::Backend, private VirtualClock::Schedule {
 public:
  explicit HeadlessBackend(const BackendOptions& options)
      : clock_(options.clock_start_ms),
        audio_(clock_, options.kept_audio_ms),
        script_base_(options.clock_start_ms),
        present_cost_(options.present_cost_ms),
        record_dir_(options.record_frames_dir),
        presents_(options.kept_presents),
        palette_uploads_(options.kept_presents) {
    clock_.SetSchedule(this);
    // The limit is captured by value because options need not outlive the constructor. Aborting
    // ends a program that would otherwise loop for ever in virtual time.
    clock_.SetLimit(options.virtual_time_limit_ms, [limit = options.virtual_time_limit_ms] {
      std::fprintf(stderr, "zr3: the headless run went on past its limit of %llu ms of virtual time\n",
                   static_cast<unsigned long long>(limit));
      std::abort();
    });
    live = this;
  }
  ~HeadlessBackend() override {
    if (live == this) live = previous_live_;
  }

  uint32_t NowMs() override {
    // The time is read before the step, so the first call gives the start time and the program
    // sees time pass between two calls.
    const auto now = static_cast<uint32_t>(clock_.Now());
    clock_.Advance(1);
    return now;
  }
  void SleepMs(uint32_t ms) override { clock_.Advance(ms); }
  void YieldThread() override { clock_.Advance(1); }
  TimerId StartPeriodicTimer(uint32_t period_ms, std::function<void()> callback) override {
    return clock_.StartTimer(period_ms, std::move(callback));
  }
  void StopPeriodicTimer(TimerId id) override { clock_.StopTimer(id); }

  bool PollEvent(Event* event) override {
    {
      // The lock covers only this block. Advance below can run script events, which call PostEvent
      // and take the same mutex; it is not recursive, so holding it there would deadlock.
      std::lock_guard<std::mutex> lock(queue_mutex_);
      if (!queue_.empty()) {
        // A null event pointer still removes the front event.
        if (event != nullptr) *event = queue_.front();
        queue_.pop_front();
        return true;
      }
    }
    // An event that falls due during this step is queued, but this call still returns false; the
    // next poll delivers it.
    clock_.Advance(1);
    return false;
  }
  void PostEvent(const Event& event) override {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_.push_back(event);
  }

  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void ShowPicture() override {}
  void Presented() override;
  void PaletteUploaded(int first, int count) override;
  void WaitVerticalBlank() override {
    clock_.Advance(NextVerticalBlank(clock_.Now()) - clock_.Now());
  }
  std::optional<int> MonitorFrequency() override { return kFrameRate; }

  bool OpenAudio(detail::Mixer* mixer) override { return audio_.Open(mixer); }
  void CloseAudio() override { audio_.Close(); }
  void CatchUpAudio() override { audio_.CatchUp(); }

  void SetPointerPosition(Point) override {}
  // The one joystick exists only while the loaded script uses it, so a program without such a
  // script sees none.
  int JoystickCount() override { return script_.uses_joystick ? 1 : 0; }
  bool JoystickCapabilities(int index, JoystickCaps* caps) override {
    if (index != 0 || !script_.uses_joystick) return false;
    *caps = {0, kJoystickAxisMax, 0, kJoystickAxisMax, kJoystickButtons};
    return true;
  }
  bool ReadJoystick(int index, JoystickState* state) override {
    if (index != 0 || !script_.uses_joystick) return false;
    *state = joystick_;
    return true;
  }

  VirtualClock& clock() { return clock_; }
  void SetClock(uint32_t ms) {
    // The order matters: sound up to the old time is rendered first, then the clock jumps, then
    // the audio takes the new time as its starting point. Otherwise the jump itself would count as
    // time to render. With the clock set to 2000, a script event at 500 falls due at 2500.
    audio_.CatchUp();
    clock_.Set(ms);
    audio_.ClockSet();
    script_base_ = ms;
  }
  void SetPresentCost(uint32_t ms) { present_cost_ = ms; }
  void LoadScript(InputScript script) {
    // Replaces the script and starts at its first action with the stick centred and no button
    // down. script_base_ stays, so times still count from the clock start and not from the moment
    // of loading.
    script_ = std::move(script);
    next_action_ = 0;
    joystick_ = {kJoystickCentre, kJoystickCentre, 0};
  }
  void Inject(const Event& event) {
    // The input state changes before the event is queued, so a program that receives the event
    // finds the state already matching it.
    detail::ApplyInputEvent(event);
    PostEvent(event);
  }
  void Regain() {
    // The loss is ended first, so whoever handles the paint event finds the display usable again.
    detail::SetLost(false);
    PostEvent(Event{.type = EventType::Paint});
  }

  const std::vector<PresentRecord>& presents() { return presents_.InOrder(); }
  const std::vector<PaletteRecord>& palette_uploads() { return palette_uploads_.InOrder(); }
  void ClearRecords() {
    presents_.Clear();
    palette_uploads_.Clear();
  }

 private:
  // Gives the absolute time of the next action, or nothing once the script has run out. Only the
  // action at next_action_ is looked at, so actions run in list order.
  std::optional<uint64_t> NextDue() const override {
    if (next_action_ >= script_.actions.size()) return std::nullopt;
    return script_base_ + script_.actions[next_action_].time_ms;
  }
  void RunNext(uint64_t now) override;
  void WriteFrameFile(const PresentRecord& record);
  void WritePaletteFrameIfShown();

  // Member initialisers run before the constructor's body, so this picks up the earlier backend
  // before live is set to the new one.
  HeadlessBackend* previous_live_ = live;
  // Must be declared before audio_, which holds a reference to it. Members are destroyed in
  // reverse order, so the audio can still stop its timer on the clock.
  VirtualClock clock_;
  HeadlessAudio audio_;
  uint64_t script_base_;
  uint32_t present_cost_;
  std::string record_dir_;
  uint32_t frames_written_ = 0;
  bool record_failure_reported_ = false;
  // The colours of the last frame file: a palette upload that changes none of the colours on
  // the shown page writes no file.
  std::vector<PaletteEntry> written_palette_;
  // Kept between uploads so that comparing the shown page reuses its buffers.
  PresentRecord palette_frame_;

  std::mutex queue_mutex_;
  std::deque<Event> queue_;

  InputScript script_;
  size_t next_action_ = 0;
  JoystickState joystick_{kJoystickCentre, kJoystickCentre, 0};

  RecordRing<PresentRecord> presents_;
  RecordRing<PaletteRecord> palette_uploads_;
};

void HeadlessBackend::RunNext(uint64_t) {
  // The index moves on before the action takes effect, so NextDue already names the following
  // action.
  const ScriptAction& action = script_.actions[next_action_++];
  switch (action.kind) {
    case ScriptAction::Kind::Input: {
      Event event = action.event;
      // A tap's release goes through ReleaseKeyOnceSeen instead of being applied here; the event
      // is queued in both cases.
      if (action.tap_release) {
        detail::ReleaseKeyOnceSeen(event.key);
      } else {
        detail::ApplyInputEvent(event);
      }
      // Pointer events carry the position as clamped to the screen.
      if (event.type == EventType::MouseMove || event.type == EventType::MouseDown ||
          event.type == EventType::MouseUp) {
        // This has to come after ApplyInputEvent above, which has by then taken in the event's
        // position.
        const Point at = PointerPosition();
        event.x = at.x;
        event.y = at.y;
      }
      PostEvent(event);
      break;
    }
    case ScriptAction::Kind::Quit:
      PostEvent(Event{.type = EventType::Quit});
      break;
    case ScriptAction::Kind::JoystickAxes:
      joystick_.x = action.joy_x;
      joystick_.y = action.joy_y;
      break;
    case ScriptAction::Kind::JoystickButton: {
      // Script buttons count from 1: button 1 is bit 0, and button 3 is the value 4. A joy_button
      // below 1 would make the shift invalid.
      const uint32_t bit = 1u << (action.joy_button - 1);
      joystick_.buttons = action.joy_down ? joystick_.buttons | bit : joystick_.buttons & ~bit;
      break;
    }
    case ScriptAction::Kind::LoseDisplay:
      detail::SetLost(true);
      break;
    case ScriptAction::Kind::RegainDisplay:
      Regain();
      break;
  }
}

void HeadlessBackend::Presented() {
  // The page is copied only when a ring, the frame files or an observer wants it. With no slots
  // kept, Next supplies the scratch record for the other two.
  if (presents_.Keeps() || !record_dir_.empty() || present_observer != nullptr) {
    PresentRecord& record = presents_.Next();
    record.time_ms = static_cast<uint32_t>(clock_.Now());
    CopyShownPage(&record);
    if (!record_dir_.empty()) WriteFrameFile(record);
    if (present_observer != nullptr) present_observer(record);
  }
  if (present_notice != nullptr) present_notice(static_cast<uint32_t>(clock_.Now()));
  // The cost comes after recording: a present at 100 with a cost of 16 is recorded as 100, and the
  // program goes on at 116.
  clock_.Advance(present_cost_);
}

void HeadlessBackend::WriteFrameFile(const PresentRecord& record) {
  // Set before writing, so later palette uploads are compared with this frame even if its file
  // fails.
  written_palette_ = record.palette;
  char name[16];
  // Names run from 000000.png upwards. A failed write uses up its number as well, and only the
  // first failure is reported.
  std::snprintf(name, sizeof name, "%06u.png", frames_written_++);
  const std::string path = (std::filesystem::path(record_dir_) / name).string();
  if (!WriteFramePng(record, path) && !record_failure_reported_) {
    std::fprintf(stderr, "zr3: cannot write frame %s\n", path.c_str());
    record_failure_reported_ = true;
  }
}

void HeadlessBackend::PaletteUploaded(int first, int count) {
  // Comes before the Keeps test, so the steps of a fade reach the frame files even when no records
  // are kept.
  if (!record_dir_.empty()) WritePaletteFrameIfShown();
  if (!palette_uploads_.Keeps()) return;
  const PaletteEntry* palette = detail::CurrentPalette();
  PaletteRecord& record = palette_uploads_.Next();
  record.time_ms = static_cast<uint32_t>(clock_.Now());
  record.first = first;
  // The range first to first + count must lie within the 256 palette entries.
  record.entries.assign(palette + first, palette + first + count);
}

// A fade changes the palette between presents; the frame files show each step of it.
void HeadlessBackend::WritePaletteFrameIfShown() {
  if (written_palette_.empty()) return;  // nothing presented yet
  CopyShownPage(&palette_frame_);
  std::array<bool, 256> used{};
  // Marks the indices that appear on the shown page. If it uses only 0 and 3, an upload that
  // changes index 7 writes nothing.
  for (uint8_t index : palette_frame_.pixels) used[index] = true;
  for (size_t i = 0; i < used.size(); ++i) {
    // The first visible difference is enough: one file shows the whole page. WriteFrameFile then
    // stores this palette, so the next step of a fade is compared with this one.
    if (used[i] && !SameColour(written_palette_[i], palette_frame_.palette[i])) {
      palette_frame_.time_ms = static_cast<uint32_t>(clock_.Now());
      WriteFrameFile(palette_frame_);
      return;
    }
  }
}

std::optional<InputScript> ReadScriptFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file is an empty script: copying no characters sets the stream's fail bit.
  if (!in || (in.peek() != std::ifstream::traits_type::eof() && !(text << in.rdbuf())) ||
      in.bad()) {
    if (error != nullptr) *error = "cannot read input script " + path;
    return std::nullopt;
  }
  std::string problem;
  std::optional<InputScript> script = ParseInputScript(text.str(), &problem);
  // The parser's message gets the path in front. A null error pointer drops the text, and the
  // empty result still tells of the failure.
  if (!script && error != nullptr) *error = "input script " + path + ": " + problem;
  return script;
}

// A frame file's name: six digits and ".png".
bool IsFrameFileName(const std::string& name) {
  // The length is tested first, which makes the six-character range valid. "000123.png" passes;
  // "frame1.png" has the right length but fails on its letters.
  return name.size() == 10 && name.ends_with(".png") &&
         std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
}

// The frame directory exists and holds no frame files of an earlier run, which the new frames
// would otherwise mix with; other files stay.
bool PrepareFrameDirectory(const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::filesystem::path> stale;
  // The paths are gathered first and removed afterwards, because deleting entries during the walk
  // would leave it unspecified what the iterator still visits.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsFrameFileName(it->path().filename().string())) stale.push_back(it->path());
  }
  for (const std::filesystem::path& path : stale) {
    // After one failure nothing more is removed. A further successful call would clear ec and lose
    // the error that the message reports.
    if (!ec) std::filesystem::remove(path, ec);
  }
  if (ec && error != nullptr)
    *error = "cannot prepare frame directory " + dir + ": " + ec.message();
  return !ec;
}

// The hooks act on the live headless backend, the default one when none was started.
HeadlessBackend* Live() {
  detail::CurrentBackend();
  // Still null when the current backend is of another kind, which is why the hooks test the
  // result.
  return live;
}

}  // namespace

uint32_t VirtualNow() {
  HeadlessBackend* b = Live();
  return b != nullptr ? static_cast<uint32_t>(b->clock().Now()) : 0;
}

void AdvanceClock(uint32_t ms) {
  if (HeadlessBackend* b = Live()) b->clock().Advance(ms);
}

void SetClock(uint32_t ms) {
  if (HeadlessBackend* b = Live()) b->SetClock(ms);
}

void SetPresentCost(uint32_t ms) {
  if (HeadlessBackend* b = Live()) b->SetPresentCost(ms);
}

bool LoadInputScript(const std::string& text, std::string* error) {
  std::string problem;
  // The text is parsed before the backend is touched, so a malformed script leaves the loaded one
  // in force.
  std::optional<InputScript> script = ParseInputScript(text, &problem);
  if (!script) {
    if (error != nullptr) *error = "input script " + problem;
    return false;
  }
  if (HeadlessBackend* b = Live()) b->LoadScript(std::move(*script));
  return true;
}

bool LoadInputScriptFile(const std::string& path, std::string* error) {
  // ReadScriptFile has already filled in error by the time this returns false.
  std::optional<InputScript> script = ReadScriptFile(path, error);
  if (!script) return false;
  if (HeadlessBackend* b = Live()) b->LoadScript(std::move(*script));
  return true;
}

void InjectEvent(const Event& event) {
  if (HeadlessBackend* b = Live()) b->Inject(event);
}

void LoseDisplay() {
  if (Live() != nullptr) detail::SetLost(true);
}

void RegainDisplay() {
  if (HeadlessBackend* b = Live()) b->Regain();
}

const std::vector<PresentRecord>& Presents() {
  // Returned by reference when there is no headless backend, so it has to outlive the call.
  static const std::vector<PresentRecord> none;
  HeadlessBackend* b = Live();
  return b != nullptr ? b->presents() : none;
}

const std::vector<PaletteRecord>& PaletteUploads() {
  static const std::vector<PaletteRecord> none;
  HeadlessBackend* b = Live();
  return b != nullptr ? b->palette_uploads() : none;
}

void ClearRecords() {
  if (HeadlessBackend* b = Live()) b->ClearRecords();
}

void SetPresentObserver(PresentObserver observer) {
  present_observer = observer;
}

void SetPresentNotice(PresentNotice notice) {
  present_notice = notice;
}

}  // namespace platform::headless

namespace platform::detail {

std::unique_ptr<Backend> MakeHeadlessBackend(const BackendOptions& options, std::string* error) {
  // Construction already makes this backend the live one. If a step below fails, the returning
  // function destroys it, and its destructor puts the previous one back.
  auto backend = std::make_unique<headless::HeadlessBackend>(options);
  // Runs before the program can present anything, so no new frame file is taken for a stale one.
  if (!options.record_frames_dir.empty() &&
      !headless::PrepareFrameDirectory(options.record_frames_dir, error)) {
    return nullptr;
  }
  if (!options.input_script.empty()) {
    std::optional<headless::InputScript> script =
        headless::ReadScriptFile(options.input_script, error);
    if (!script) return nullptr;
    backend->LoadScript(std::move(*script));
  }
  return backend;
}

}  // namespace platform::detail
