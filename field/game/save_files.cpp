#include "field/game/save_files.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/path.h"
#include "engine/shell.h"
#include "field/game/new_game.h"
#include "field/map/place_names.h"
#include "platform/files.h"
#include "platform/system.h"
#include "rules/items.h"

namespace zr3 {

SaveWriteProbe SaveWriteCheck = nullptr;
FreeSpaceProbe SaveFreeSpaceCheck = nullptr;

namespace {

using GS = GameState;

constexpr char kSaveDirectory[] = "SAVEDATA";

// Entrance records follow the map script header's 32 bytes, 32 bytes each, and must end before
// the battle data that shares the work area at 0xF000.
constexpr uint32_t kEntranceLimit = (0xF000 - 0x20) / 32;
constexpr uint32_t kSpriteSetLimit = 8;
// Creates of a save file's temporary before the write is given up.
constexpr int kSaveOpenAttempts = 3;

// The file buffer: one scrambled image at a time.
std::array<uint8_t, GS::kSize> FileBuffer;

// The scrambler's two generators, advanced before each byte.
class KeyStream {
 public:
  void Advance() {
    a_ = a_ * 1103515245u + 12345u;
    b_ = b_ * 69069u + 1u;
  }
  uint8_t Added() const { return static_cast<uint8_t>(a_ >> 16); }
  uint8_t Mixed() const { return static_cast<uint8_t>(b_ >> 24); }

 private:
  uint32_t a_ = 0x2F6B6E31;
  uint32_t b_ = 0x1A2B3C4D;
};

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Up to three characters of LOG_ID, or "DAT". A value with anything but letters and digits in
// them could lead the name elsewhere; it is ignored, once with a line on stderr.
std::string SaveExtension() {
  const std::optional<std::string> id = platform::GetEnvironment("LOG_ID");
  if (!id) return "DAT";
  const std::string part = id->substr(0, 3);
  for (char c : part) {
    if (IsLetterOrDigit(c)) continue;
    static bool reported = false;
    if (!reported) {
      std::fprintf(stderr, "zr3: LOG_ID may hold only letters and digits; save files keep .DAT\n");
      reported = true;
    }
    return "DAT";
  }
  return part;
}

bool IsSaveSlot(int32_t page, uint8_t entry) {
  if (page == kSuspendPage) return entry == kSuspendEntry;
  return page >= 0 && page < kSavePages && (entry < kSaveEntries || entry == kLatestCopyEntry);
}

// SAVEDATA in the user directory. A link there is followed when the player owns it; any other
// link turns saving and loading off, said once.
std::optional<std::string> SaveDirectory() {
  std::string refusal;
  std::optional<std::string> dir =
      platform::MapOwnDirectory(kSaveDirectory, UserDirectory(), &refusal);
  if (!dir) {
    static bool reported = false;
    if (!reported) {
      std::fprintf(stderr, "zr3: the save directory %s%s %s; saving and loading are off\n",
                   UserDirectory().c_str(), kSaveDirectory, refusal.c_str());
      reported = true;
    }
  }
  return dir;
}

// Host path of a save file's game name ("SAVEDATA\\ZR3SD000.DAT").
std::optional<std::string> HostPath(const std::string& name) {
  constexpr std::string_view kPrefix = "SAVEDATA\\";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::optional<std::string> directory = SaveDirectory();
  if (!directory) return std::nullopt;
  return MakePath(name.substr(kPrefix.size()), *directory + "/");
}

// A temporary of a save file: "<save name>.XXXXXX" (six letters) or the older "<save name>.new".
bool IsSaveTemporary(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || !file.starts_with("ZR3SD")) return false;
  const std::string tail = file.substr(dot + 1);
  if (tail == "new") return true;
  if (tail.size() != 6 || file.find('.') == dot) return false;
  for (char c : tail) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

bool Step(SaveWriteStep step) {
  return SaveWriteCheck == nullptr || SaveWriteCheck(step);
}

bool Refuse(const std::string& name, const char* reason) {
  std::fprintf(stderr, "zr3: save file %s %s; it is treated as missing\n", name.c_str(), reason);
  return false;
}

// The message says that an earlier save survives only when there is one.
bool WriteFailed(const std::string& name, const char* step, const std::string& temporary,
                 const std::optional<std::string>& path) {
  const bool kept = path && platform::FileExists(*path);
  std::fprintf(stderr, "zr3: cannot write save file %s (%s failed)%s\n", name.c_str(), step,
               kept ? "; the previous file is kept" : "");
  if (!temporary.empty()) platform::DeleteFile(temporary);
  return false;
}

// Creates the temporary of a save write. A failed create is tried again, with window messages
// pumped between the attempts, so that a quit request still ends the program.
bool OpenTemporaryBeside(File* file, const std::string& path) {
  for (int attempt = 0; attempt < kSaveOpenAttempts; ++attempt) {
    if (attempt > 0) PumpMessages();
    if (Step(SaveWriteStep::Open) && file->OpenNewBeside(path)) return true;
  }
  return false;
}

// Writes the file buffer as name: a temporary file of this write's own, write, flush to the
// disk, rename. Writers at the same time never share a temporary.
bool WriteFileBuffer(const std::string& name) {
  const std::optional<std::string> directory = SaveDirectory();
  if (directory) platform::CreateDirectory(*directory);
  const std::optional<std::string> path = HostPath(name);
  if (!directory || !path) return WriteFailed(name, "naming", {}, path);
  File file;
  if (!OpenTemporaryBeside(&file, *path)) return WriteFailed(name, "create", {}, path);
  const std::string temporary = file.Path();
  if (!Step(SaveWriteStep::Write) || file.Write(FileBuffer.data(), GS::kSize) != GS::kSize) {
    return WriteFailed(name, "write", temporary, path);
  }
  if (!Step(SaveWriteStep::Flush) || !file.Flush())
    return WriteFailed(name, "flush", temporary, path);
  file.Close();
  if (!Step(SaveWriteStep::Rename) || !platform::RenameFile(temporary, *path)) {
    return WriteFailed(name, "rename", temporary, path);
  }
  Step(SaveWriteStep::Done);
  return true;
}

bool IsMember(int32_t id) {
  return id >= 0 && static_cast<size_t>(id) < GS::kMemberCount;
}

bool AreSystemIndexesSound(const GameState& s) {
  const int32_t follower = s.I32(GS::kFollower);
  if (s.U32(GS::kActorCount) > GS::kActorSlots) return false;
  if (follower < -1 || follower >= static_cast<int32_t>(GS::kActorSlots)) return false;
  for (size_t i = 0; i < GS::kPartySlotCount; ++i) {
    const int32_t member = s.I32(GS::PartySlot(i));
    if (member != -1 && !IsMember(member)) return false;
  }
  return IsMember(s.I32(GS::kShownMember)) && s.U32(GS::kSpriteSet) <= kSpriteSetLimit &&
         s.U32(GS::kPlaceName) < PlaceRecordLimit() && s.U32(GS::kEntrance) < kEntranceLimit;
}

bool AreEquipmentIdsSound(const GameState& s) {
  for (size_t slot = 0; slot < GS::kEquipSlotCount; ++slot) {
    for (size_t m = 0; m < GS::kMemberCount; ++m) {
      if (s.U16(GS::EquipSlot(slot, m)) >= kItemCount) return false;
    }
  }
  for (size_t holder = 0; holder < GS::kGemHolders; ++holder) {
    for (size_t k = 0; k < GS::kGemSlotCount; ++k) {
      if (s.U32(GS::GemSlot(holder, k)) >= kItemCount) return false;
    }
  }
  return true;
}

bool AreRecordLinksSound(const GameState& s) {
  for (size_t m = 0; m < GS::kMemberCount; ++m) {
    if (s.U32(GS::Member(m) + BattleChar::kActorLink) >= GS::kActorSlots) return false;
  }
  for (size_t k = 0; k < GS::kSplineSlots; ++k) {
    const int32_t count = s.I32(GS::Spline(k) + SplineWork::kCount);
    if (count < 0 || count > SplineWork::kMaxPoints) return false;
  }
  return true;
}

}  // namespace

std::string MakeSaveFileName(int32_t page, uint8_t entry) {
  if (!IsSaveSlot(page, entry)) return {};
  std::string name = "SAVEDATA\\ZR3SD000.";
  name[14] = static_cast<char>('0' + page / 10);
  name[15] = static_cast<char>('0' + page % 10);
  name[16] = static_cast<char>('0' + entry);
  return name + SaveExtension();
}

void ScrambleState(StateBytes out, ConstStateBytes in) {
  KeyStream key;
  for (size_t i = 0; i < GS::kSize; ++i) {
    key.Advance();
    out[i] = static_cast<uint8_t>((in[i] + key.Added()) ^ key.Mixed());
  }
}

void UnscrambleState(StateBytes out, ConstStateBytes in) {
  KeyStream key;
  for (size_t i = 0; i < GS::kSize; ++i) {
    key.Advance();
    out[i] = static_cast<uint8_t>((in[i] ^ key.Mixed()) - key.Added());
  }
}

bool ReadSaveFile(StateBytes buffer, FileDosTime* date, int32_t page, uint8_t entry) {
  const std::string name = MakeSaveFileName(page, entry);
  const std::optional<std::string> path = HostPath(name);
  File file;
  if (!path || !file.OpenRead(*path)) return false;
  if (file.Size() != static_cast<int64_t>(GS::kSize)) return Refuse(name, "has the wrong size");
  if (file.Read(buffer.data(), GS::kSize) != GS::kSize) return Refuse(name, "cannot be read");
  if (date != nullptr) file.GetDosTime(date);
  return true;
}

bool IsSoundSaveImage(const GameState& image) {
  return AreSystemIndexesSound(image) && AreEquipmentIdsSound(image) && AreRecordLinksSound(image);
}

bool LoadSaveImage(GameState* out, FileDosTime* date, int32_t page, uint8_t entry) {
  if (!ReadSaveFile(FileBuffer, date, page, entry)) return false;
  static GameState image;
  UnscrambleState(StateBytes(image.Bytes(), GS::kSize), FileBuffer);
  if (!IsSoundSaveImage(image)) {
    return Refuse(MakeSaveFileName(page, entry), "holds impossible values");
  }
  *out = image;
  return true;
}

bool WriteStateFile(const GameState& state, int32_t page, uint8_t entry) {
  const std::string name = MakeSaveFileName(page, entry);
  if (name.empty()) return false;
  ScrambleState(FileBuffer, ConstStateBytes(state.Bytes(), GS::kSize));
  return WriteFileBuffer(name);
}

bool WriteSuspendData(bool to_file) {
  CurrentState.SetU32(GS::kEntryReason, kImageEntry);
  TakeSnapshot();
  const bool written = !to_file || WriteStateFile(CurrentState, kSuspendPage, kSuspendEntry);
  CurrentState.SetU32(GS::kEntryReason, kFreshEntry);
  return written;
}

bool LoadSaveSlot(int32_t page, uint8_t entry) {
  if (!LoadSaveImage(&StagingState, nullptr, page, entry)) return false;
  CommitStagingState();
  return true;
}

void CommitStagingState() {
  CurrentState = StagingState;
  TakeSnapshot();
}

void CommitStagedGame() {
  CurrentState = StagingState;
  const uint32_t reason = CurrentState.U32(GS::kEntryReason);
  WriteSuspendData(true);
  CurrentState.SetU32(GS::kEntryReason, reason);
}

void DeleteSuspendData() {
  const std::optional<std::string> path = HostPath(MakeSaveFileName(kSuspendPage, kSuspendEntry));
  if (path) platform::DeleteFile(*path);
}

std::optional<uint64_t> SaveDiskFreeSpace() {
  if (SaveFreeSpaceCheck != nullptr) return SaveFreeSpaceCheck();
  const std::optional<std::string> directory = SaveDirectory();
  std::optional<uint64_t> free_bytes;
  if (directory) free_bytes = platform::FreeSpace(*directory);
  return free_bytes ? free_bytes : platform::FreeSpace(UserDirectory());
}

bool EnoughSpaceForSave(std::optional<uint64_t> free_bytes) {
  return free_bytes && *free_bytes >= GS::kSize;
}

void TakeSavedSystemFlags() {
  if (LoadSaveImage(&StagingState, nullptr, 0, kLatestCopyEntry)) {
    CurrentState.SetU32(GS::kSystemFlags, StagingState.U32(GS::kSystemFlags));
  }
}

void ContinueGame(bool (*ask_resume)()) {
  if (LoadSaveImage(&StagingState, nullptr, kSuspendPage, kSuspendEntry) && ask_resume()) {
    CommitStagingState();
    return;
  }
  if (LoadSaveSlot(0, kLatestCopyEntry)) return;
  // Back at the title the live state is the game just ended (a lost battle, a quit): playing on
  // it would resume that game, so nothing to load starts a new one with the player's options.
  const uint32_t options = CurrentState.U32(GS::kSystemFlags);
  InitNewGame();
  CurrentState.SetU32(GS::kSystemFlags, options);
}

bool LoadGameFromSlot(int32_t page, uint8_t entry) {
  CurrentState.SetU32(GS::kLastSaveEntry, entry);
  CurrentState.SetU32(GS::kLastSavePage, static_cast<uint32_t>(page));
  return LoadSaveImage(&StagingState, nullptr, page, entry);
}

void RemoveLeftoverSaveTemporaries() {
  const std::optional<std::string> directory = SaveDirectory();
  if (!directory) return;
  for (const std::string& file : platform::ListFiles(*directory)) {
    if (IsSaveTemporary(file)) platform::DeleteFile(*directory + "/" + file);
  }
}

void CopyOldSaves(const std::string& from_directory) {
  std::string refusal;
  const std::optional<std::string> from =
      platform::MapOwnDirectory(kSaveDirectory, from_directory, &refusal);
  const std::optional<std::string> to = SaveDirectory();
  if (!from || !to || *from == *to || platform::FileExists(*to)) return;
  const std::vector<std::string> files = platform::ListFiles(*from);
  if (files.empty() || !platform::CreateDirectory(*to)) return;
  int copied = 0;
  for (const std::string& file : files) {
    if (!file.starts_with("ZR3SD") || IsSaveTemporary(file)) continue;
    const std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(*from + "/" + file);
    if (bytes && platform::ReplaceFileContents(*to + "/" + file, *bytes)) ++copied;
  }
  std::fprintf(stderr, "zr3: copied %d save files from %s to %s (the old ones stay)\n", copied,
               from->c_str(), to->c_str());
}

}  // namespace zr3
