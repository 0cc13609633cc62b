// Save files and the suspend file: the game-state image passed through the scrambler, one file
// per slot under SAVEDATA, written so that a crash never loses the previous file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/file.h"
#include "state/game_state.h"

namespace zr3 {

constexpr int32_t kSavePages = 20;
constexpr int32_t kSaveEntries = 10;
constexpr int32_t kSuspendPage = 20;  // SuspendData: page 20, entry 0
constexpr uint8_t kSuspendEntry = 0;
constexpr uint8_t kLatestCopyEntry = 47;  // LatestSaveCopy: page 0, entry character '_'

using StateBytes = std::span<uint8_t, GameState::kSize>;
using ConstStateBytes = std::span<const uint8_t, GameState::kSize>;

// The game name of a save file, "SAVEDATA\ZR3SD073.DAT" for page 7, entry 3; up to three
// letters or digits of the environment's LOG_ID replace "DAT" (a shorter value ends the name).
// Empty for a page and entry that name no save file.
std::string MakeSaveFileName(int32_t page, uint8_t entry);

// The scrambler: a key stream that starts afresh for every file.
void ScrambleState(StateBytes out, ConstStateBytes in);
void UnscrambleState(StateBytes out, ConstStateBytes in);

// Reads a save file's 28,784 bytes and, when date is given, its last-write time. False when
// the file cannot be opened or is of any other size.
bool ReadSaveFile(StateBytes buffer, FileDosTime* date, int32_t page, uint8_t entry);
// True when every field of the image that indexes a table lies inside that table.
bool IsSoundSaveImage(const GameState& image);
// Reads, unscrambles and checks a save file into *out; a damaged file counts as missing and
// leaves *out unchanged.
bool LoadSaveImage(GameState* out, FileDosTime* date, int32_t page, uint8_t entry);

// Scrambles state and writes it as the save file of page and entry: a temporary file in the
// save directory (created when missing), written, flushed to the disk and renamed over the old
// file. A failed create is tried a few times, pumping window messages in between (a quit request
// raises QuitProgram there). False, with a line on stderr, when any step fails; the old file is
// then untouched.
bool WriteStateFile(const GameState& state, int32_t page, uint8_t entry);

// EntryReason 1, snapshot of CurrentState, and (to_file) the suspend file; EntryReason 0 after.
// False when the suspend file could not be written.
bool WriteSuspendData(bool to_file);
// Loads a save file into StagingState, then CurrentState, and takes the snapshot. False, with
// nothing changed, when the file is missing or damaged.
bool LoadSaveSlot(int32_t page, uint8_t entry);
// Copies StagingState into CurrentState and takes the snapshot.
void CommitStagingState();
// A game loaded into StagingState becomes the live one and the suspend file, keeping its
// EntryReason.
void CommitStagedGame();
void DeleteSuspendData();

// Free bytes on the disk that holds the save files; nullopt when the query fails.
std::optional<uint64_t> SaveDiskFreeSpace();
// A save needs room for one whole file; an unknown free space counts as none.
bool EnoughSpaceForSave(std::optional<uint64_t> free_bytes);

// Start-up: the player's options (the SystemFlags word) from the latest manual save.
void TakeSavedSystemFlags();
// The title menu's continue. The suspend file becomes the game only when ask_resume agrees;
// otherwise the latest manual save, and when neither loads a new game with the player's options.
void ContinueGame(bool (*ask_resume)());
// The file side of the load list: records the chosen slot and loads it into StagingState.
bool LoadGameFromSlot(int32_t page, uint8_t entry);

// Test seam: called before each step of writing a save file and once after the rename; a step
// fails, as on a full or broken disk, when it returns false.
enum class SaveWriteStep { Open, Write, Flush, Rename, Done };
using SaveWriteProbe = bool (*)(SaveWriteStep step);
extern SaveWriteProbe SaveWriteCheck;

// Test seam: when set, stands in for the free space of the disk that holds the save files.
using FreeSpaceProbe = std::optional<uint64_t> (*)();
extern FreeSpaceProbe SaveFreeSpaceCheck;

// Removes the temporary files of save writes that a killed run left in the save directory. Only
// while no other copy of the game saves there (the caller holds the instance lock).
void RemoveLeftoverSaveTemporaries();
// The first time the save directory is made, the save files of from_directory's SAVEDATA are
// copied into it (never moved: the old files stay), with a line saying so.
void CopyOldSaves(const std::string& from_directory);

}  // namespace zr3
