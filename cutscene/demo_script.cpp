// The cut-scene script reader: the text and the binary form, baked into the player's tracks.
#include "cutscene/demo_script.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "cutscene/demo_ease.h"
#include "cutscene/demo_player.h"
#include "platform/files.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

// Bakes a cut-scene script into the per-frame value arrays, object slots and cues of a DemoPlayer.
// LoadScript reads the file and passes its bytes to LoadScriptBytes, where one ScriptLoader walks
// them once, command by command. Both forms share the same handlers and differ in how a command is
// found and its operands are read. The handlers also share a selected track and some pending
// settings, so order matters: Object or Play selects a track, Delete builds the selected track
// from the pending settings, and Load and the fills then write into it. The first failing command
// ends the load with a message.
constexpr size_t kCueNameLimit = 19;
constexpr size_t kLabelLimit = 19;
constexpr int kGroupSetSize = 266;
constexpr int kGroupMembers = 256;
// The reader leaves the names in the other cue slots as they were until a Play replaces them.
constexpr int kCueNamesClearedOnLoad = 3;
constexpr int16_t kScreenRight = 640;
constexpr int16_t kScreenBottom = 480;

enum class Form { Text, Binary };

// A ScriptLoader copies this into work_left_ when it is constructed, so a new limit counts from
// the next load on; 0 turns the counting off.
uint64_t WorkLimit = 0;

std::string Number(int64_t value) {
  return std::to_string(value);
}

// The negative of INT32_MIN does not fit in 32 bits and would overflow, so it becomes INT32_MAX,
// one short of the true value.
int32_t Negate(int32_t a) {
  return a == INT32_MIN ? INT32_MAX : -a;
}

// The text up to its first zero byte, as the game's string compares see it.
std::string_view CString(const std::string& text) {
  // The view points into the string's own buffer, so it must not outlive the string or a change to
  // it.
  return std::string_view(text.c_str());
}

// One loader serves one load: the read position, the error and the pending settings start fresh
// with the object, and Run does not reset them all. The player, the script bytes and the
// directories are only referred to, so they must outlive the loader.
class ScriptLoader {
 public:
  ScriptLoader(DemoPlayer& player, std::span<const uint8_t> script, const DemoArchiveDirs& dirs)
      : player_(player), script_(script), dirs_(dirs) {}

  // Runs every command; false with error() set when the script is damaged.
  bool Run();
  const std::string& error() const { return error_; }

 private:
  using Command = bool (ScriptLoader::*)();
  // RunText finds an entry by name and RunBinary by opcode; either way run is called with the
  // operands still unread.
  struct CommandEntry {
    const char* name;
    int opcode;  // 0: text form only
    Command run;
  };
  static const CommandEntry kCommands[];

  bool RunText();
  bool RunBinary();

  // Operands.
  bool ReadToken();
  bool Int(int32_t& value);
  bool Name(size_t limit, const char* what, std::string& name);
  bool Fail(std::string what);

  DemoTrack* Current(const char* command);
  bool CheckFrames(const char* command, int32_t f0, int32_t f1);
  // Counts the frame values a command writes or creates against the limit of the load.
  bool Spend(const char* command, int64_t values);
  bool CheckArchive(const char* command, int32_t archive);

  template <typename T, typename ValueAt>
  static void Fill(std::vector<T>& values, int32_t f0, int32_t f1, ValueAt value_at) {
    // The write to k + 1 is replaced in the next round, so only the last value reaches past f1:
    // frames 2 to 4 write entries 2 to 5, and entry 5 repeats entry 4.
    for (int32_t k = f0; k <= f1; ++k) {
      const int64_t value = value_at(k);
      DemoTrack::Put(values, k, value);
      DemoTrack::Put(values, k + 1, value);
    }
  }
  template <typename XAt, typename YAt>
  bool GroupMove(const char* command, int32_t f0, int32_t f1, XAt x_at, YAt y_at);
  bool Move(bool eased);
  bool PowerOrNumber(bool number, bool eased);
  bool Clip(bool eased);
  bool ObjectList(const char* command, int32_t base, int32_t archive, int32_t first, int32_t last,
                  int32_t step, const std::string& format);

  bool Play();
  bool Seek();
  bool Last();
  bool St();
  bool Device();
  bool Object();
  bool View();
  bool Matome();
  bool Loop();
  bool Delete();
  bool Mode();
  bool ColorKey();
  bool MoveTo() { return Move(false); }
  bool MoveTo2() { return Move(true); }
  bool PowerTo() { return PowerOrNumber(false, false); }
  bool PowerTo2() { return PowerOrNumber(false, true); }
  bool NumberTo() { return PowerOrNumber(true, false); }
  bool NumberTo2() { return PowerOrNumber(true, true); }
  bool ClipTo() { return Clip(false); }
  bool ClipTo2() { return Clip(true); }
  bool Load();
  bool LoadBat();
  bool LoadBat2();

  DemoPlayer& player_;
  std::span<const uint8_t> script_;
  const DemoArchiveDirs& dirs_;
  Form form_ = Form::Text;
  size_t position_ = 0;
  std::string token_;
  std::string error_;

  // Load-time state.
  int32_t current_ = 0;
  // Object does not clear this, so it stays the first frame of later tracks until another View.
  int32_t view_start_ = 0;
  // The three colour key values wait here until Delete copies them into the track it makes.
  uint8_t color_key_on_ = 0;
  uint32_t color_key_value_ = 0;
  uint8_t color_key_ = 0;
  int32_t loop_fill_ = 0;
  // Bit m marks track m as a member of the group; only Matome sets bits, so the set stays empty in
  // the binary form.
  std::bitset<kGroupSetSize> group_;
  int32_t seek_frame_ = 0;
  uint64_t work_left_ = WorkLimit;
};

// The order counts for RunText: a last operand that spells the name of a later entry runs that
// entry too, while earlier entries are not compared again. A Play whose cue is named "Last"
// therefore also runs Last.
const ScriptLoader::CommandEntry ScriptLoader::kCommands[] = {
    {"Play", 1, &ScriptLoader::Play},          {"Seek", 2, &ScriptLoader::Seek},
    {"Last", 3, &ScriptLoader::Last},          {"St", 4, &ScriptLoader::St},
    {"Device", 5, &ScriptLoader::Device},      {"Object", 6, &ScriptLoader::Object},
    {"View", 7, &ScriptLoader::View},          {"Matome", 0, &ScriptLoader::Matome},
    {"Loop", 8, &ScriptLoader::Loop},          {"Delete", 9, &ScriptLoader::Delete},
    {"Mode", 10, &ScriptLoader::Mode},         {"ColorKey", 11, &ScriptLoader::ColorKey},
    {"MoveTo", 12, &ScriptLoader::MoveTo},     {"MoveTo2", 13, &ScriptLoader::MoveTo2},
    {"PowerTo", 14, &ScriptLoader::PowerTo},   {"PowerTo2", 15, &ScriptLoader::PowerTo2},
    {"NumberTo", 16, &ScriptLoader::NumberTo}, {"NumberTo2", 17, &ScriptLoader::NumberTo2},
    {"ClipTo", 18, &ScriptLoader::ClipTo},     {"ClipTo2", 19, &ScriptLoader::ClipTo2},
    {"Load", 20, &ScriptLoader::Load},         {"LoadBat", 21, &ScriptLoader::LoadBat},
    {"LoadBat2", 0, &ScriptLoader::LoadBat2},
};

bool ScriptLoader::Run() {
  player_.view_track = -1;
  player_.last_track = 0;
  for (int i = 0; i < kCueNamesClearedOnLoad; ++i) player_.cues[i].name.clear();
  // The two bytes "BI" mark the binary form, and reading starts behind them; anything else, an
  // empty script included, is taken as text.
  const bool binary = script_.size() >= 2 && script_[0] == 'B' && script_[1] == 'I';
  form_ = binary ? Form::Binary : Form::Text;
  position_ = binary ? 2 : 0;
  // A failure returns before the clean-up below, so the player keeps what the commands have
  // written up to then, the cue tracks included, and its frame is not set.
  if (!(binary ? RunBinary() : RunText())) return false;

  // The cue slots' tracks exist only while loading; a palette track keeps power and number.
  for (int t = kDemoObjectTracks; t < kDemoTrackCount; ++t) player_.tracks[t].reset();
  for (int t = 0; t < kDemoObjectTracks; ++t) {
    DemoTrack* track = player_.tracks[t].get();
    if (track == nullptr || track->slots[0].type != kDemoPalette) continue;
    for (std::vector<int16_t>* values :
         {&track->x, &track->y, &track->clip_top, &track->clip_bottom, &track->clip_left,
          &track->clip_right}) {
      // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
      std::vector<int16_t>().swap(*values);
    }
  }
  // Seek takes effect only here, after every command has succeeded, and the last Seek wins. The
  // value is cut to 16 bits, so -1 becomes 65535.
  player_.frame = static_cast<uint16_t>(seek_frame_);
  return true;
}

// Every command name is compared with the token in table order; a command reads its operands as
// the following tokens, and the comparison goes on with the last of them.
bool ScriptLoader::RunText() {
  while (position_ < script_.size()) {
    // The ")" and each line end character close a token of their own, so empty tokens turn up
    // between commands; they match no name and are passed over.
    if (!ReadToken()) return false;
    for (const CommandEntry& command : kCommands) {
      if (std::strcmp(token_.c_str(), command.name) == 0 && !(this->*command.run)()) return false;
    }
  }
  return true;
}

bool ScriptLoader::RunBinary() {
  while (position_ < script_.size()) {
    int32_t opcode = 0;
    if (!Int(opcode)) return false;
    const CommandEntry* command = nullptr;
    for (const CommandEntry& entry : kCommands) {
      // Opcode 0 marks the entries without a binary form. Without the first test a 0 in the script
      // would select one of them, and as the loop does not stop at a match, it would be LoadBat2,
      // the last.
      if (entry.opcode != 0 && entry.opcode == opcode) command = &entry;
    }
    if (command == nullptr) return Fail("opcode " + Number(opcode) + " outside 1 to 21");
    if (!(this->*command->run)()) return false;
  }
  return true;
}

// Spaces are dropped; a comma, a parenthesis or a line end ends the token.
bool ScriptLoader::ReadToken() {
  // Running out of script also ends a token and is no failure, so missing operands at the end of a
  // text script read as 0 or as an empty name. The binary form fails there instead.
  token_.clear();
  while (position_ < script_.size()) {
    const char c = static_cast<char>(script_[position_++]);
    if (c == ',' || c == '(' || c == ')' || c == '\r' || c == '\n') break;
    // Spaces go wherever they stand, inside names as well: "Move To" reads as "MoveTo".
    if (c == ' ') continue;
    if (token_.size() == kDemoTokenLimit) {
      return Fail("a token longer than " + Number(kDemoTokenLimit) + " characters");
    }
    token_.push_back(c);
  }
  return true;
}

bool ScriptLoader::Int(int32_t& value) {
  if (form_ == Form::Text) {
    if (!ReadToken()) return false;
    value = DemoNumber(CString(token_));
    return true;
  }
  // The position never passes the end of the script, so this unsigned subtraction cannot wrap;
  // each read must check the remaining size before it advances.
  if (script_.size() - position_ < 4) return Fail("it ends inside a command");
  value = static_cast<int32_t>(LoadLe32(script_.data() + position_));
  position_ += 4;
  return true;
}

// Text: the next token. Binary: a u32 length n, then n bytes and their terminating zero.
bool ScriptLoader::Name(size_t limit, const char* what, std::string& name) {
  if (form_ == Form::Text) {
    if (!ReadToken()) return false;
    name = CString(token_);
  } else {
    int32_t length = 0;
    if (!Int(length)) return false;
    // Taken as unsigned, a negative length becomes a huge one and fails the limit test. That test
    // must come first, as it also keeps n + 1 below from wrapping to 0.
    const uint32_t n = static_cast<uint32_t>(length);
    if (n > limit) {
      return Fail(std::string(what) + " of " + Number(n) + " characters (at most " + Number(limit) +
                  ")");
    }
    if (script_.size() - position_ < n + 1) return Fail("it ends inside a command");
    name.assign(reinterpret_cast<const char*>(script_.data() + position_), n);
    // A zero byte inside the counted bytes cuts the name short, yet the position still advances by
    // the full count and the terminator.
    name = std::string(CString(name));
    position_ += n + 1;
  }
  if (name.size() > limit) {
    return Fail(std::string(what) + " \"" + name + "\" longer than " + Number(limit) +
                " characters");
  }
  return true;
}

// Returns false so that a handler can report and leave in one statement.
bool ScriptLoader::Fail(std::string what) {
  error_ = std::move(what);
  return false;
}

// Returns null with the error already set, so callers just return false. The pointer is borrowed:
// the next Delete or Play on this track destroys what it points to.
DemoTrack* ScriptLoader::Current(const char* command) {
  DemoTrack* track = player_.tracks[current_].get();
  if (track == nullptr) {
    Fail(std::string(command) + " on track " + Number(current_) + " before its Delete");
  }
  return track;
}

// A fill that ends before it starts fills nothing, whatever its frames; one that would write
// before the track's first entry is refused.
bool ScriptLoader::CheckFrames(const char* command, int32_t f0, int32_t f1) {
  if (f0 > f1 || (f0 >= 0 && f1 >= 0)) return true;
  return Fail(std::string(command) + " with the negative frame " + Number(std::min(f0, f1)));
}

bool ScriptLoader::Spend(const char* command, int64_t values) {
  // An empty fill has a count of zero or less and costs nothing; a negative count must not reach
  // the unsigned cast below.
  if (WorkLimit == 0 || values <= 0) return true;
  if (static_cast<uint64_t>(values) <= work_left_) {
    work_left_ -= static_cast<uint64_t>(values);
    return true;
  }
  return Fail(std::string(command) + " beyond " + Number(static_cast<int64_t>(WorkLimit)) +
              " frame values in all");
}

bool ScriptLoader::CheckArchive(const char* command, int32_t archive) {
  if (archive >= 0 && archive < kDemoArchiveCount) return true;
  return Fail(std::string(command) + " of archive " + Number(archive) + " (0 to 2)");
}

bool ScriptLoader::Play() {
  int32_t slot = 0, start = 0, end = 0, value = 0;
  std::string name;
  if (!Int(slot) || !Int(start) || !Int(end) || !Int(value) ||
      !Name(kCueNameLimit, "a cue name", name)) {
    return false;
  }
  if (slot < 0 || slot >= kDemoCueSlots) return Fail("Play slot " + Number(slot) + " (0 to 15)");
  DemoCue& cue = player_.cues[slot];
  cue.start = static_cast<uint16_t>(start);
  cue.end = static_cast<uint16_t>(end);
  cue.value = static_cast<uint8_t>(value);
  cue.name = name;
  // The track is never played; a cue that ends before it starts still gets a frame.
  const int frames = std::clamp(cue.end - cue.start + 2, 1, kDemoMaxFrames);
  // The frame count comes from the cue's fields, already cut to 16 bits: start 10 and end 20 give
  // 12 frames, while start 10 and end 5 give -3, raised to 1.
  if (!Spend("Play", frames)) return false;
  // Cue tracks lie behind the object tracks, so with 240 of those slot 3 uses track 243. Commands
  // that follow write into this temporary track until an Object selects another.
  current_ = kDemoObjectTracks + slot;
  player_.tracks[current_] = std::make_unique<DemoTrack>(frames, cue.start, cue.end);
  player_.tracks[current_]->is_play = 1;
  return true;
}

bool ScriptLoader::Seek() {
  return Int(seek_frame_);
}

bool ScriptLoader::Last() {
  int32_t frame = 0;
  if (!Int(frame)) return false;
  player_.end_frame = static_cast<uint16_t>(frame);
  return true;
}

bool ScriptLoader::St() {
  int32_t flag = 0;
  if (!Int(flag)) return false;
  DemoTrack* track = Current("St");
  if (track == nullptr) return false;
  track->stream = static_cast<uint8_t>(flag);
  return true;
}

// The binary form carries only the number and the directory, so there the label is stored empty
// and the device number as 0. All operands are read before any check.
bool ScriptLoader::Device() {
  int32_t n = 0, value = 0;
  std::string label, dir;
  if (!Int(n)) return false;
  if (form_ == Form::Text && !Name(kLabelLimit, "a device label", label)) return false;
  if (!Name(kDemoDirectoryLength, "a device directory", dir)) return false;
  if (form_ == Form::Text && !Int(value)) return false;
  if (n < 0) return Fail("Device " + Number(n));
  // Numbers wrap around the archives: with three of them, Device 4 sets entry 1. A negative number
  // has to be refused before this, since its remainder could be negative too.
  const int i = n % kDemoArchiveCount;
  // A directory supplied by the caller takes precedence over the one in the script.
  player_.archive_dirs[i] = dirs_[i] ? *dirs_[i] : dir;
  player_.device_labels[i] = label;
  player_.device_numbers[i] = static_cast<uint32_t>(value);
  return true;
}

// Only selects the track and clears the settings of the one before; the DemoTrack itself is made
// by Delete. The start frame from View is kept.
bool ScriptLoader::Object() {
  int32_t track = 0;
  if (!Int(track)) return false;
  if (track < 0 || track >= kDemoObjectTracks) {
    return Fail("Object track " + Number(track) + " (0 to 239)");
  }
  current_ = track;
  player_.last_track = std::max(player_.last_track, track);
  color_key_on_ = 0;
  color_key_value_ = 0;
  color_key_ = 0;
  loop_fill_ = 0;
  if (form_ == Form::Text) group_.reset();
  return true;
}

bool ScriptLoader::View() {
  return Int(view_start_);
}

bool ScriptLoader::Matome() {
  // The list ends at -1, or after 266 operands if no -1 comes, so it cannot run on through the
  // whole script. Repeated members have no further effect.
  for (int n = 0; n < kGroupSetSize; ++n) {
    int32_t member = 0;
    if (!Int(member)) return false;
    if (member == -1) break;
    // The set holds 266 flags; the group moves look at tracks 0 to 255 only.
    if (member < 0 || member >= kGroupSetSize) {
      return Fail("Matome member " + Number(member) + " (0 to 265)");
    }
    group_.set(member);
  }
  return true;
}

bool ScriptLoader::Loop() {
  return Int(loop_fill_);
}

// Despite its name, this puts a new track in the current place. Whatever was there is destroyed
// with its fills and objects, so Mode, St, Load and the moves have to follow it.
bool ScriptLoader::Delete() {
  int32_t frame = 0;
  if (!Int(frame)) return false;
  // These tests keep both frames within 0 to 65535, so the subtraction below cannot overflow and
  // the 16-bit casts lose nothing. View 10 with Delete 19 makes 10 frames.
  if (view_start_ < 0 || frame < view_start_ || frame > UINT16_MAX) {
    return Fail("Delete at frame " + Number(frame) + " after View " + Number(view_start_));
  }
  const int frames = frame - view_start_ + 1;
  if (frames > kDemoMaxFrames) return Fail("a track of " + Number(frames) + " frames");
  if (!Spend("Delete", frames)) return false;
  auto track = std::make_unique<DemoTrack>(frames, static_cast<uint16_t>(view_start_),
                                           static_cast<uint16_t>(frame));
  track->color_key_on = color_key_on_;
  track->color_key_value = color_key_value_;
  track->color_key = color_key_;
  player_.tracks[current_] = std::move(track);
  return true;
}

bool ScriptLoader::Mode() {
  int32_t mode = 0;
  if (!Int(mode)) return false;
  DemoTrack* track = Current("Mode");
  if (track == nullptr) return false;
  track->mode = static_cast<uint16_t>(mode);
  return true;
}

// Does not touch an existing track: the values count for the next Delete, and Object zeroes them,
// so ColorKey belongs between the two.
bool ScriptLoader::ColorKey() {
  int32_t enable = 0, value = 0, key = 0;
  if (!Int(enable) || !Int(value) || !Int(key)) return false;
  color_key_on_ = static_cast<uint8_t>(enable);
  color_key_value_ = static_cast<uint32_t>(value);
  color_key_ = static_cast<uint8_t>(key);
  return true;
}

// The members' own values move by the group's offset at each frame, and their clip rectangles
// with them, kept on the screen.
template <typename XAt, typename YAt>
bool ScriptLoader::GroupMove(const char* command, int32_t f0, int32_t f1, XAt x_at, YAt y_at) {
  // The group's own arrays are only left as they are here; the operands act as offsets for the
  // members. Since those offsets are added to existing values, members must be filled beforehand:
  // a later MoveTo on a member overwrites the offset.
  const DemoTrack& group = *player_.tracks[current_];
  std::vector<DemoTrack*> members;
  for (int m = 0; m < kGroupMembers; ++m) {
    DemoTrack* member = player_.tracks[m].get();
    if (m != current_ && member != nullptr && group_.test(m)) members.push_back(member);
  }
  // Six arrays change per member and frame: frames 0 to 9 with 4 members cost 240. A group without
  // members still counts 1 per frame, because the loop runs all the same.
  if (!Spend(command, (int64_t{f1} - f0 + 1) *
                          std::max<int64_t>(1, 6 * static_cast<int64_t>(members.size()))))
    return false;
  for (int32_t k = f0; k <= f1; ++k) {
    const int32_t dx = x_at(k);
    const int32_t dy = y_at(k);
    for (DemoTrack* member : members) {
      // Converts the group's frame k into the member's own index through their start frames. A
      // group starting at 100 and a member starting at 90 give i = 15 for k = 5; frames outside
      // the member are skipped.
      const int32_t i = group.start - member->start + k;
      if (i < 0 || i > member->Length()) continue;
      auto add = [i](std::vector<int16_t>& values, int32_t d) {
        // Only entry i is written, unlike in Fill: spilling into i + 1 would add the offset there
        // twice.
        DemoTrack::Put(values, i, int64_t{DemoTrack::At(values, i)} + d);
      };
      add(member->x, dx);
      add(member->y, dy);
      add(member->clip_left, dx);
      add(member->clip_right, dx);
      add(member->clip_top, dy);
      add(member->clip_bottom, dy);
      auto at = [i](const std::vector<int16_t>& values) { return DemoTrack::At(values, i); };
      // The limits are applied after the shift and stored, so what is cut off is lost. A right
      // edge of 600 moved by 100 is held at 640, and a second move by -100 then gives 540, not
      // 600.
      DemoTrack::Put(member->clip_right, i, std::min(at(member->clip_right), kScreenRight));
      DemoTrack::Put(member->clip_left, i, std::max<int16_t>(at(member->clip_left), 0));
      DemoTrack::Put(member->clip_top, i, std::max<int16_t>(at(member->clip_top), 0));
      DemoTrack::Put(member->clip_bottom, i, std::min(at(member->clip_bottom), kScreenBottom));
    }
  }
  return true;
}

bool ScriptLoader::Move(bool eased) {
  const char* command = eased ? "MoveTo2" : "MoveTo";
  int32_t f0 = 0, f1 = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, a = 0, b = 0;
  if (!Int(f0) || !Int(f1) || !Int(x0) || !Int(y0) || !Int(x1) || !Int(y1)) return false;
  if (eased && (!Int(a) || !Int(b))) return false;
  DemoTrack* track = Current(command);
  if (track == nullptr || !CheckFrames(command, f0, f1)) return false;
  // The end is cut to the track before the curves are computed. A move over frames 0 to 100 on a
  // track of Length 50 is thus calculated as one over 0 to 50, not stopped halfway.
  f1 = std::min(f1, track->Length());

  // The type comes from Load and the members from Matome, so both must precede the move. In the
  // binary form a group track is filled like any other.
  if (form_ == Form::Text && track->slots[0].type == kDemoGroup) {
    if (eased) {
      return GroupMove(
          command, f0, f1, [&](int32_t k) { return DemoEase(f0, f1, x0, x1, k, a, b); },
          [&](int32_t k) { return DemoEase(f0, f1, y0, y1, k, a, b); });
    }
    return GroupMove(
        command, f0, f1, [&](int32_t k) { return DemoLinear(f0, f1, x0, x1, k); },
        [&](int32_t k) { return DemoLinear(f0, f1, y0, y1, k); });
  }
  if (!Spend(command, 2 * (int64_t{f1} - f0 + 1))) return false;
  if (!eased) {
    Fill(track->x, f0, f1, [&](int32_t k) { return DemoLinear(f0, f1, x0, x1, k); });
    Fill(track->y, f0, f1, [&](int32_t k) { return DemoLinear(f0, f1, y0, y1, k); });
  } else if (a <= -1000) {
    // Constant speeds: the steps of x from a and b's thousands, those of y from b's units.
    Fill(track->x, f0, f1,
         [&](int32_t k) { return DemoEase(f0, f1, x0, x1, k, a, b / 1000 - 500); });
    // b packs two numbers, each raised by 500: 520480 gives 520 - 500 = 20 for x and 480 - 500 =
    // -20 for y. The sign of a differs between the two calls, and Negate keeps that from
    // overflowing.
    Fill(track->y, f0, f1,
         [&](int32_t k) { return DemoEase(f0, f1, y0, y1, k, Negate(a), b % 1000 - 500); });
  } else {
    Fill(track->x, f0, f1, [&](int32_t k) { return DemoEase(f0, f1, x0, x1, k, a, b); });
    Fill(track->y, f0, f1, [&](int32_t k) { return DemoEase(f0, f1, y0, y1, k, a, b); });
  }
  // Sets the end position exactly, whatever the curve gave for the last frame. This runs even when
  // the fill was empty.
  for (int32_t k : {f1, f1 + 1}) {
    DemoTrack::Put(track->x, k, x1);
    DemoTrack::Put(track->y, k, y1);
  }
  return true;
}

bool ScriptLoader::PowerOrNumber(bool number, bool eased) {
  const char* command =
      number ? (eased ? "NumberTo2" : "NumberTo") : (eased ? "PowerTo2" : "PowerTo");
  int32_t f0 = 0, f1 = 0, p0 = 0, p1 = 0, a = 0, b = 0;
  if (!Int(f0) || !Int(f1) || !Int(p0) || !Int(p1)) return false;
  if (eased && (!Int(a) || !Int(b))) return false;
  DemoTrack* track = Current(command);
  if (track == nullptr || !CheckFrames(command, f0, f1)) return false;
  f1 = std::min(f1, track->Length());
  std::vector<uint8_t>& values = number ? track->number : track->power;

  // Only NumberTo2 repeats; the other three commands ignore the Loop setting.
  if (number && eased && loop_fill_ != 0) {
    // The segment repeats to the end of the track; one that ends before it starts fills nothing
    // (its frames may then lie any distance apart).
    if (f1 < f0) return true;
    const int32_t length = track->Length();
    const int32_t w = f1 - f0;
    if (!Spend(command, int64_t{length} - f0)) return false;
    // With f0 = 0, f1 = 3 and a length of 10, segments start at 0, 4 and 8. The last fills 8 and 9
    // only, but its curve still spans 8 to 11, so it is cut off rather than squeezed. The return
    // above keeps w at 0 or more; otherwise s might not advance.
    for (int32_t s = f0; s < length; s += w + 1) {
      Fill(values, s, std::min(s + w, length - 1),
           [&](int32_t k) { return DemoEase(s, s + w, p0, p1, k, a, b); });
    }
    return true;
  }
  if (!Spend(command, int64_t{f1} - f0 + 1)) return false;
  if (eased) {
    Fill(values, f0, f1, [&](int32_t k) { return DemoEase(f0, f1, p0, p1, k, a, b); });
  } else {
    Fill(values, f0, f1, [&](int32_t k) { return DemoLinear(f0, f1, p0, p1, k); });
  }
  return true;
}

bool ScriptLoader::Clip(bool eased) {
  const char* command = eased ? "ClipTo2" : "ClipTo";
  int32_t f0 = 0, f1 = 0, a = 0, b = 0;
  int32_t from[4] = {}, to[4] = {};  // left, top, right, bottom
  // The operands are the frames, the whole starting rectangle, the whole ending rectangle, then a
  // and b when eased.
  if (!Int(f0) || !Int(f1)) return false;
  for (int32_t& v : from) {
    if (!Int(v)) return false;
  }
  for (int32_t& v : to) {
    if (!Int(v)) return false;
  }
  if (eased && (!Int(a) || !Int(b))) return false;
  DemoTrack* track = Current(command);
  if (track == nullptr || !CheckFrames(command, f0, f1)) return false;
  f1 = std::min(f1, track->Length());
  if (!Spend(command, 4 * (int64_t{f1} - f0 + 1))) return false;
  // The order must match that of from and to, since one index selects from all three.
  std::vector<int16_t>* arrays[4] = {&track->clip_left, &track->clip_top, &track->clip_right,
                                     &track->clip_bottom};
  for (int side = 0; side < 4; ++side) {
    const int32_t p0 = from[side], p1 = to[side];
    if (eased) {
      Fill(*arrays[side], f0, f1, [&](int32_t k) { return DemoEase(f0, f1, p0, p1, k, a, b); });
    } else {
      Fill(*arrays[side], f0, f1, [&](int32_t k) { return DemoLinear(f0, f1, p0, p1, k); });
    }
  }
  return true;
}

bool ScriptLoader::Load() {
  int32_t start = 0, param = 0, archive = 0, type = 0;
  std::string name;
  if (!Int(start) || !Int(param) || !Int(archive) || !Int(type) ||
      !Name(kDemoObjectNameLimit, "an object name", name)) {
    return false;
  }
  DemoTrack* track = Current("Load");
  if (track == nullptr || !CheckArchive("Load", archive)) return false;
  DemoObjectSlot& slot = track->slots[0];
  slot.start = static_cast<uint16_t>(start);
  slot.archive = static_cast<uint8_t>(archive);
  // A mask is added to the slot by a Load of its own: it sets mask_name and leaves file_name
  // alone, so an ordinary Load supplies the picture.
  if (type == kDemoMaskedPicture) {
    slot.type = kDemoBufferPicture;
    slot.mask_name = name;
  } else {
    slot.type = static_cast<uint8_t>(type);
    slot.file_name = name;
  }
  track->param = static_cast<uint32_t>(param);
  track->bat = 0;
  // Back to a single object, so slots filled by an earlier LoadBat no longer count.
  track->object_count = 1;
  if (type == kDemoViewRectangle) player_.view_track = current_;
  return true;
}

// Objects first to last, one picture each, starting step frames apart. The binary form names
// each by its archive digit and entry number; the text forms format the name with j.
bool ScriptLoader::ObjectList(const char* command, int32_t base, int32_t archive, int32_t first,
                              int32_t last, int32_t step, const std::string& format) {
  DemoTrack* track = Current(command);
  if (track == nullptr || !CheckArchive(command, archive)) return false;
  // A first object beyond the last passes this test; the loop below then fills no slot, but the
  // object count is still set.
  if (first < 0 || last < 0 || last >= kDemoObjectSlots) {
    return Fail(std::string(command) + " of objects " + Number(first) + " to " + Number(last) +
                " (0 to 99)");
  }
  int64_t entry = 0;
  if (form_ == Form::Binary) {
    if (format.empty() || format[0] < '0' || format[0] > '9') {
      return Fail(std::string(command) + " name \"" + format + "\" without an archive digit");
    }
    // For the name "20005" the archive digit is 2 and the entry 5, so the objects are named
    // "20005.", "20006." and so on. The 64-bit entry leaves room for the additions below.
    entry = DemoNumber(std::string_view(format).substr(1));
  }
  track->bat = 1;
  // Counts from slot 0 even if first is higher, so lists can be joined: objects 0 to 4 and then 5
  // to 9 give a count of 10.
  track->object_count = static_cast<uint32_t>(last + 1);
  for (int32_t j = first; j <= last; ++j) {
    std::optional<std::string> name;
    if (form_ == Form::Binary) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%d%04lld.", format[0] - '0',
                    static_cast<long long>(entry + (j - first)));
      name = buffer;
    } else {
      name = FormatDemoObjectName(format, j);
      if (!name) return Fail(std::string(command) + " name format \"" + format + "\"");
    }
    DemoObjectSlot& slot = track->slots[j];
    // Base 10 and step 2 start the objects at 10, 12, 14. The sum is formed in 64 bits so that it
    // cannot overflow before being cut to 16.
    slot.start = static_cast<uint16_t>(int64_t{base} + int64_t{j - first} * step);
    slot.archive = static_cast<uint8_t>(archive);
    slot.type = kDemoSurfacePicture;
    slot.file_name = std::move(name);
  }
  return true;
}

bool ScriptLoader::LoadBat() {
  int32_t base = 0, archive = 0, first = 0, last = 0, step = 2;
  std::string format;
  if (!Int(base) || !Int(archive)) return false;
  // In the text form this is a format, which may be longer than the names it yields;
  // FormatDemoObjectName checks the length of each result.
  const size_t limit = form_ == Form::Binary ? kDemoObjectNameLimit : kDemoTokenLimit;
  if (!Name(limit, "an object list name", format) || !Int(first) || !Int(last)) return false;
  // The text form has no step operand here and stays at 2; LoadBat2 is the text command that gives
  // one. In both, a step below 1 is raised to 1.
  if (form_ == Form::Binary && !Int(step)) return false;
  return ObjectList("LoadBat", base, archive, first, last, std::max(step, 1), format);
}

bool ScriptLoader::LoadBat2() {
  int32_t base = 0, archive = 0, first = 0, last = 0, step = 0;
  std::string format;
  if (!Int(base) || !Int(archive) || !Name(kDemoTokenLimit, "an object name format", format) ||
      !Int(first) || !Int(last) || !Int(step)) {
    return false;
  }
  return ObjectList("LoadBat2", base, archive, first, last, std::max(step, 1), format);
}

}  // namespace

int32_t DemoNumber(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at each digit keeps long digit strings from overflowing. The cap is one above
    // INT32_MAX so that "-2147483648" comes out exact; a positive value is brought down by the
    // clamp below.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Rebuilds the one conversion from checked characters instead of passing the script's text to
// snprintf, where a "%s" or "%n" would use an argument that is not there. "pic%03d" with j = 7
// gives "pic007".
std::optional<std::string> FormatDemoObjectName(std::string_view format, int32_t j) {
  std::string name;
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      name.push_back(format[i]);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      name.push_back('%');
      ++i;
      continue;
    }
    std::string spec = "%";
    size_t k = i + 1;
    // strchr also finds the terminating zero of its list, so a zero byte in the format needs the
    // separate test, here and at the conversion letter.
    while (k < format.size() && std::strchr("-+ #0", format[k]) != nullptr && format[k] != '\0') {
      spec.push_back(format[k++]);
    }
    for (int digits = 0; k < format.size() && format[k] >= '0' && format[k] <= '9'; ++digits) {
      // A third digit is refused. Width and precision of at most 99 keep the output within the
      // 128-byte buffer below.
      if (digits == 2) return std::nullopt;
      spec.push_back(format[k++]);
    }
    if (k < format.size() && format[k] == '.') {
      spec.push_back(format[k++]);
      for (int digits = 0; k < format.size() && format[k] >= '0' && format[k] <= '9'; ++digits) {
        if (digits == 2) return std::nullopt;
        spec.push_back(format[k++]);
      }
    }
    // The count is raised only once the letter has proved valid, and a second conversion ends the
    // attempt.
    if (k >= format.size() || std::strchr("diuoxX", format[k]) == nullptr || format[k] == '\0' ||
        ++conversions > 1) {
      return std::nullopt;
    }
    spec.push_back(format[k]);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, spec.c_str(), j);
    name += buffer;
    // Leaves i on the conversion letter; the loop's own step moves past it.
    i = k;
  }
  // A format without a conversion is refused too, as it would give every object the same name.
  if (conversions != 1 || name.size() > kDemoObjectNameLimit) return std::nullopt;
  return name;
}

namespace detail {
void LimitDemoScriptWork(uint64_t values) {
  WorkLimit = values;
}
}  // namespace detail

bool DemoPlayer::LoadScriptBytes(std::span<const uint8_t> script, std::string_view path,
                                 const DemoArchiveDirs& dirs) {
  // Stored before the load, so the path stays in the player even if the script fails, and the
  // message below can show it.
  script_path = path;
  ScriptLoader loader(*this, script, dirs);
  if (loader.Run()) return true;
  std::fprintf(stderr, "zr3: cut-scene script %s: %s\n", script_path.c_str(),
               loader.error().c_str());
  return false;
}

bool DemoPlayer::LoadScript(std::string_view path, const DemoArchiveDirs& dirs) {
  // Run resets these as well, but it is not reached when the file cannot be read; that case
  // returns false without a message.
  view_track = -1;
  last_track = 0;
  const std::optional<std::string> host = DemoFilePath(path);
  const std::optional<std::vector<uint8_t>> script =
      host ? platform::ReadWholeFile(*host) : std::nullopt;
  if (!script) return false;
  return LoadScriptBytes(*script, path, dirs);
}

}  // namespace zr3
