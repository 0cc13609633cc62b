/*
 * Carries out a map visit from the script block in ScriptBase: it places the leader, the follower
 * and the map's characters, then runs the block's scripts. Reads of the block go through WordAt,
 * so an offset past its end gives a fallback value, and results are mostly stored in CurrentState
 * for the loaders, camera and scripts to use. EnterMap stores the chip, pattern and block numbers
 * that the map loaders read, so it precedes them, and RunMapStartScript follows them. After that,
 * RunMapFrameScript and RunActorScripts do the work of each field frame.
 */
#include "field/map/map_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/actors/move_primitives.h"
#include "field/actors/sprite_loaders.h"
#include "field/game/save_files.h"
#include "field/map/map_blocks.h"
#include "field/script/script.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

using GS = GameState;

uint8_t PlayerInControl = 0;
uint8_t MouseClickLatch = 0;

namespace {

constexpr uint32_t kPartyActors = 6;
constexpr int32_t kNone = -1;
constexpr uint32_t kEntrySystemFlags = 0xC000;
constexpr uint32_t kEntryMark = 100;
constexpr uint32_t kFollowerFlags = 0x21;
constexpr uint32_t kRestPeriod = 14;
constexpr uint32_t kPlacedCountdown = 10;
constexpr uint16_t kKeepAxis = 0x8000;
constexpr size_t kFlagBytesCleared = 32;

uint16_t WordAt(size_t at, uint16_t fallback) {
  const std::span<const uint8_t> block = ScriptBase;
  // Both bytes must fit: in a 33-byte block, offset 31 is read and offset 32 gives the fallback.
  return at + 2 <= block.size() ? LoadLe16(block.data() + at) : fallback;
}

void Report(const char* what, uint32_t n) {
  std::fprintf(stderr, "zr3: map %u: %s %u lies outside its script block\n",
               CurrentState.U32(GS::kMapNumber), what, n);
}

// The entrance asked for, or entrance 0 when its record lies past the block.
uint32_t CheckedEntrance() {
  const uint32_t entrance = CurrentState.U32(GS::kEntrance);
  // kEntrances is where the records themselves start, not a field holding their offset. Entrance 2
  // needs a block of at least 32 + 32 * 3 = 128 bytes. On fallback the number in the game state
  // stays as it was asked for.
  const size_t end = MapHeader::kEntrances + size_t{2} * kEntranceWords * (entrance + 1);
  if (end <= ScriptBase.size()) return entrance;
  Report("entrance", entrance);
  return 0;
}

uint16_t EntranceWord(uint32_t entrance, uint32_t w) {
  return WordAt(MapHeader::kEntrances + size_t{2} * (kEntranceWords * entrance + w), 0);
}

// Takes 64 bits so that callers can pass signed sums without overflow; the low 32 bits are stored,
// so -1 becomes 0xFFFFFFFF.
void Set(size_t offset, int64_t v) {
  CurrentState.SetU32(offset, static_cast<uint32_t>(v));
}

void CopyActorPosition(uint32_t to, uint32_t from) {
  for (size_t f : {GS::kActorBlockX, GS::kActorBlockY, GS::kActorX, GS::kActorY, GS::kActorZ,
                   GS::kActorFineZ, GS::kActorDirection, GS::kActorPattern}) {
    SetActorField(to, f, ActorField(from, f));
  }
  // Fine X and Y are rebuilt from the whole position, not copied, so a leader caught between two
  // cells still leaves the copy exactly on one.
  SetActorField(to, GS::kActorFineX, int64_t{ActorField(from, GS::kActorX)} * 16);
  SetActorField(to, GS::kActorFineY, int64_t{ActorField(from, GS::kActorY)} * 16);
}

// The follower stands on the leader's cell, linked to no other character: a map's character made
// the follower drags no body parts along.
void GatherFollower(int32_t follower) {
  if (follower == kNone) return;
  const auto f = static_cast<uint32_t>(follower);
  CopyActorPosition(f, 0);
  SetActorField(f, GS::kActorFlags, kFollowerFlags);
  SetActorField(f, GS::kActorArc, 0);
  SetActorField(f, GS::kActorWander, 0);
  SetActorField(f, GS::kActorArrivals, 0);
  SetActorField(f, GS::kActorNextLinked, kNone);
}

void FreeCurvePaths() {
  // Only the in-use byte is cleared; the rest of each slot keeps its old contents.
  for (size_t s = 0; s < GS::kSplineSlots; ++s)
    CurrentState.SetU8(GS::Spline(s) + SplineWork::kInUse, 0);
}

// Runs for every entry reason, so the two chip list offsets follow the entrance even when
// positions are kept.
void ResetMapMarks(uint32_t entrance) {
  Set(GS::kFrameCount, int64_t{CurrentState.U32(GS::kFrameCount)} - 1);
  FreeCurvePaths();
  Set(GS::kSystemFlags, CurrentState.U32(GS::kSystemFlags) | kEntrySystemFlags);
  ChipBankListOffset = EntranceWord(entrance, 14);
  ChipSetListOffset = EntranceWord(entrance, 15);
  Set(GS::kMapEntryMark, kEntryMark);
  Set(GS::kSwayPhase, 0);
}

void TakeHeaderNames() {
  // 32 bytes hold flags 0 to 255, one bit each.
  std::memset(CurrentState.Bytes() + GS::kEventFlags, 0, kFlagBytesCleared);
  ClosePlaceNameBox();
  // Only numbers are stored here; the map loaders act on them later. If quadrant 0 names no block,
  // LoadWorldBlockMap replaces the chip and pattern numbers with the world block's own.
  Set(GS::kMapChips, MapHeaderField(MapHeader::kChips));
  Set(GS::kMapPatterns, MapHeaderField(MapHeader::kPatterns));
  Set(GS::kMusicTrack, MapHeaderField(MapHeader::kMusic));
  Set(GS::kPlaceName, MapHeaderField(MapHeader::kPlaceName));
}

void TakeEntranceView(uint32_t entrance) {
  const uint16_t bx = EntranceWord(entrance, 6);
  const uint16_t by = EntranceWord(entrance, 7);
  // Entrance words count from the corner of their block, while the state holds map-wide positions:
  // block 3 with camera word 5 gives 3 * kBlockWidth + 5.
  const int64_t ox = int64_t{bx} * kBlockWidth;
  const int64_t oy = int64_t{by} * kBlockHeight;
  Set(GS::kBlockX, bx);
  Set(GS::kBlockY, by);
  Set(GS::kOriginX, ox);
  Set(GS::kOriginY, oy);
  Set(GS::kCameraX, ox + EntranceWord(entrance, 8));
  Set(GS::kCameraY, oy + EntranceWord(entrance, 9));
  Set(GS::kCameraFineX, int64_t{CurrentState.I32(GS::kCameraX)} * 16);
  Set(GS::kCameraFineY, int64_t{CurrentState.I32(GS::kCameraY)} * 16);
  // Bit 15 of the left and top words is a carry flag for that axis, not part of the limit: left =
  // 0x8010 gives a limit of ox + 16 and sets kCarryX. The same bit is masked off the right and
  // bottom words without further effect.
  const uint16_t left = EntranceWord(entrance, 10);
  const uint16_t top = EntranceWord(entrance, 12);
  Set(GS::kScrollLeft, ox + (left & ~kKeepAxis));
  Set(GS::kScrollRight, ox + (EntranceWord(entrance, 11) & ~kKeepAxis));
  Set(GS::kScrollTop, oy + (top & ~kKeepAxis));
  Set(GS::kScrollBottom, oy + (EntranceWord(entrance, 13) & ~kKeepAxis));
  CameraCarryFlags =
      static_cast<uint8_t>(((left & kKeepAxis) ? kCarryX : 0) | ((top & kKeepAxis) ? kCarryY : 0));
  Set(GS::kQuadrantBlocks, EntranceWord(entrance, 4));
  // The entrance names a block for quadrant 0 alone; emptying the others keeps the previous map's
  // blocks from being loaded again.
  for (size_t q = 1; q < 4; ++q) Set(GS::kQuadrantBlocks + 4 * q, kEmptyBlockId);
  Set(GS::kFifthBlock, EntranceWord(entrance, 5));
}

void PlaceLeader(uint32_t entrance) {
  // Reads the origin that TakeEntranceView has just stored. The sum wraps at 16 bits, so a word
  // can point left of the block: origin 64 with word 0xFFFE gives x = 62.
  const int64_t x = (EntranceWord(entrance, 0) + int64_t{CurrentState.I32(GS::kOriginX)}) & 0xFFFF;
  const int64_t y = (EntranceWord(entrance, 1) + int64_t{CurrentState.I32(GS::kOriginY)}) & 0xFFFF;
  const uint16_t z = EntranceWord(entrance, 2);
  const uint16_t pattern = EntranceWord(entrance, 3);
  SetActorField(0, GS::kActorX, x);
  SetActorField(0, GS::kActorY, y);
  SetActorField(0, GS::kActorZ, z);
  SetActorField(0, GS::kActorFineX, x * 16);
  SetActorField(0, GS::kActorFineY, y * 16);
  SetActorField(0, GS::kActorFineZ, int64_t{z} * 16);
  SetActorField(0, GS::kActorCounter, 0);
  SetActorField(0, GS::kActorPattern, pattern);
  // The low two bits of the pattern hold the direction, which the actor record keeps doubled:
  // pattern 7 gives direction 6 here and entry direction 3 below.
  SetActorField(0, GS::kActorDirection, (pattern & 3) * 2);
  SetActorField(0, GS::kActorBlockX, CurrentState.I32(GS::kBlockX));
  SetActorField(0, GS::kActorBlockY, CurrentState.I32(GS::kBlockY));
  SetActorField(0, GS::kActorFlags, ActorFlag::kShadow);
  SetActorField(0, GS::kActorNextLinked, kNone);
  Set(GS::kEntryDirection, pattern & 3);
  Set(GS::kActorCount, MapActorCount());
}

uint16_t PlacementWord(uint32_t k, uint32_t w) {
  return MapTableWord(MapHeader::kPlacements, k, kPlacementWords, w, 0);
}

// False when the placement lies past the block: the actor is left disabled.
bool PlaceActor(uint32_t k) {
  // Fields that are not set below start at 0, so nothing of the record's former character remains.
  std::memset(CurrentState.Bytes() + GS::Actor(k), 0, GS::kActorSize);
  const size_t end =
      size_t{MapHeaderField(MapHeader::kPlacements)} + size_t{2} * kPlacementWords * (k + 1);
  if (end > ScriptBase.size()) {
    SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
    // The cleared link would read as 0, which is the leader's number, so a disabled actor needs
    // kNone as well.
    SetActorField(k, GS::kActorNextLinked, kNone);
    return false;
  }
  const uint16_t bx = PlacementWord(k, 0);
  const uint16_t by = PlacementWord(k, 1);
  const int64_t x = int64_t{bx} * kBlockWidth + PlacementWord(k, 2);
  const int64_t y = int64_t{by} * kBlockHeight + PlacementWord(k, 3);
  const uint16_t z = PlacementWord(k, 4);
  const uint16_t pattern = PlacementWord(k, 6);
  SetActorField(k, GS::kActorBlockX, bx);
  SetActorField(k, GS::kActorBlockY, by);
  SetActorField(k, GS::kActorX, x);
  SetActorField(k, GS::kActorY, y);
  SetActorField(k, GS::kActorZ, z);
  SetActorField(k, GS::kActorFineX, x * 16);
  SetActorField(k, GS::kActorFineY, y * 16);
  SetActorField(k, GS::kActorFineZ, int64_t{z} * 16);
  SetActorField(k, GS::kActorDirection, (pattern & 3) * 2);
  SetActorField(k, GS::kActorSpriteBase, PlacementWord(k, 5));
  SetActorField(k, GS::kActorPattern, pattern);
  SetActorField(k, GS::kActorTileBank, PlacementWord(k, 7));
  SetActorField(k, GS::kActorNextLinked, kNone);
  SetActorField(k, GS::kActorFlags, PlacementWord(k, 8));
  SetActorField(k, GS::kActorSpeed, 1);
  SetActorField(k, GS::kActorAnimPeriod, kRestPeriod);
  SetActorField(k, GS::kActorAnimCountdown, kPlacedCountdown);
  return true;
}

void PlaceActors(int32_t follower) {
  // Party records lose only their links here. Placements are indexed by actor number, so the loop
  // below starts at placement 6.
  for (uint32_t k = 0; k < kPartyActors; ++k) SetActorField(k, GS::kActorNextLinked, kNone);
  bool reported = false;
  for (uint32_t k = kPartyActors; k < MapActorCount(); ++k) {
    // The follower test comes first, because PlaceActor would wipe that record. Testing reported
    // last mutes further messages while the remaining actors are still placed.
    if (static_cast<int32_t>(k) != follower && !PlaceActor(k) && !reported) {
      Report("the placement of actor", k);
      reported = true;
    }
  }
}

}  // namespace

namespace {

constexpr int32_t kWalkPeriod = 4;

}  // namespace

void StepLeader(uint32_t actor) {
  // MoveLeader sees the walking period; the resting one is back as soon as it returns, so the
  // faster pace lasts only while steps keep coming.
  SetActorAnimPeriod(actor, kWalkPeriod);
  MoveLeader(actor);
  SetActorAnimPeriod(actor, kRestPeriod);
}

uint16_t MapHeaderField(uint16_t offset) {
  return WordAt(offset, 0);
}

uint16_t MapTableWord(uint16_t table_field, uint32_t i, uint32_t record_words, uint32_t w,
                      uint16_t fallback) {
  // Word 2 of record 6 in a table of 9-word records lies 2 * (9 * 6 + 2) = 112 bytes past the
  // table's start.
  const size_t at = MapHeaderField(table_field) + size_t{2} * (size_t{record_words} * i + w);
  return WordAt(at, fallback);
}

uint32_t MapTableRecords(uint16_t table_field, uint32_t record_words, uint32_t count) {
  const size_t table = MapHeaderField(table_field);
  const size_t record_bytes = size_t{2} * record_words;
  // The comparison guards the unsigned subtraction, which would wrap for a table starting past the
  // end. A 100-byte block with 9-word records from offset 40 fits 60 / 18 = 3. record_words is the
  // divisor and must not be 0.
  const size_t fit = table < ScriptBase.size() ? (ScriptBase.size() - table) / record_bytes : 0;
  return static_cast<uint32_t>(std::min<size_t>(count, fit));
}

uint32_t MapActorCount() {
  return std::min<uint32_t>(MapHeaderField(MapHeader::kActorCount), GS::kActorSlots);
}

void EnterMap() {
  const uint32_t entrance = CheckedEntrance();
  ResetMapMarks(entrance);
  const int32_t follower = FollowerActor();
  // Done before the reason is tested, so that an entry keeping its positions also brings the
  // follower to the leader.
  GatherFollower(follower);
  IdleCounter = 0;
  // Any other reason ends here: header numbers, view and actors stay as the state holds them, and
  // the entry script does not run.
  if (CurrentState.U32(GS::kEntryReason) != kFreshEntry) {
    Set(GS::kEntryDirection, kNoDirection);
    return;
  }
  TakeHeaderNames();
  // Must precede PlaceLeader, which adds the origin and copies the block position set here.
  TakeEntranceView(entrance);
  PlaceLeader(entrance);
  PlaceActors(follower);
  ScrollCamera();
  // Repeated because PlaceLeader has moved actor 0 since the first call.
  GatherFollower(follower);
  for (uint32_t k = 0; k < kPartyActors; ++k) SetActorField(k, GS::kActorArrivals, 0);
  SetActorField(0, GS::kActorWander, 0);
  SetActorField(0, GS::kActorArc, 0);
  StopAllSE();
  RunScript(MapHeaderField(MapHeader::kEntryScript));
  if (!RamSnapshotValid) WriteSuspendData(false);
}

uint32_t RunMapStartScript() {
  CurrentState.SetU32(GS::kRenderMode, 0);
  SetCameraBounds();
  BuildMapAttributes();
  const uint32_t result = RunScript(MapHeaderField(MapHeader::kStartScript));
  // Reset after the script, which can therefore still read why the map was entered.
  CurrentState.SetU32(GS::kEntryReason, kFreshEntry);
  return result;
}

namespace {

constexpr int kMessageX = 120;
constexpr int kMessageLowY = 238;
constexpr int kMessageHighY = 38;
constexpr int32_t kLeaderRowsAboveLow = 11;

bool OnCell(uint32_t actor) {
  return ActorField(actor, GS::kActorFineX) % 16 == 0 &&
         ActorField(actor, GS::kActorFineY) % 16 == 0;
}

// Where the leader would step on this input: the probe is stepped as the leader, with the
// leader itself out of the collision tests.
void MoveProbe() {
  uint8_t* state = CurrentState.Bytes();
  // Copied ahead of the flag test, so with the probe switched off its record still matches the
  // leader's.
  std::memcpy(state + GS::kProbeActor, state + GS::Actor(0), GS::kActorSize);
  if (CurrentState.U32(GS::kSystemFlags) & SystemFlag::kNoLeaderProbe) return;
  const int32_t flags = ActorField(0, GS::kActorFlags);
  SetActorField(0, GS::kActorFlags, int64_t{flags} | ActorFlag::kDisabled);
  // Replaces the copied flags outright, so the probe does not inherit the leader's state bits.
  SetActorField(kProbeActorIndex, GS::kActorFlags, ActorFlag::kShadow);
  // Between two cells no step is tried, and the probe stays at the leader's own position.
  if (OnCell(kProbeActorIndex)) {
    StepLeader(kProbeActorIndex);
    // Whatever fine position the step left is overwritten from the whole one, so the probe ends
    // exactly on a cell.
    SetActorField(kProbeActorIndex, GS::kActorFineX,
                  int64_t{ActorField(kProbeActorIndex, GS::kActorX)} * 16);
    SetActorField(kProbeActorIndex, GS::kActorFineY,
                  int64_t{ActorField(kProbeActorIndex, GS::kActorY)} * 16);
  }
  // Puts back the saved value instead of clearing kDisabled, since the leader may have been
  // disabled already.
  SetActorField(0, GS::kActorFlags, flags);
}

}  // namespace

uint32_t RunMapFrameScript() {
  // Comes before the script so that the script finds this frame's probe.
  MoveProbe();
  // Keeps the window away from the leader: with the camera at row 10, a leader at row 18 is 8 rows
  // down and the window goes to y 238; at row 25 it is 15 down and the window goes to y 38.
  const int64_t rows = int64_t{ActorField(0, GS::kActorY)} - CurrentState.I32(GS::kCameraY);
  MessageWindow.SetPos(kMessageX, rows < kLeaderRowsAboveLow ? kMessageLowY : kMessageHighY);
  PlayerInControl = 0;
  CurrentState.SetU32(GS::kRawInput, InputRaw);
  Set(GS::kFrameScriptRuns, int64_t{CurrentState.U32(GS::kFrameScriptRuns)} + 1);
  return RunScript(MapHeaderField(MapHeader::kFrameScript));
}

void RunActorScripts() {
  const uint32_t count = MapActorCount();
  for (uint32_t i = 0; i < count; ++i) {
    SetCurrentObject(i);
    // Flags are read at each actor's turn, so a script can disable a later actor within the same
    // frame.
    if (ActorField(i, GS::kActorFlags) & ActorFlag::kDisabled) continue;
    // A table too short for this actor gives the fallback, which counts as having no script.
    const uint16_t s = MapTableWord(MapHeader::kActorScripts, i, 1, 0, kNoActorScript);
    if (s < kNoActorScript) {
      RunScript(s);
    } else if (i != 0) {
      RunMoveCommand(i, kMoveIdle);
    }
  }
  // Leaves the current object one past the last actor, so that none of them stays selected after
  // the loop.
  SetCurrentObject(count);
}

}  // namespace zr3
