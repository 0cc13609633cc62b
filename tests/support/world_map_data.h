// A program directory of its own with what the world map viewer reads, for tests that reach the
// viewer on their way (the world map item): the start-up entries with a plain world map picture
// and an empty marker set, and a chip set for the field that comes back. Removed on destruction,
// with the program directory put back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/archive.h"
#include "engine/loaders.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/map_builder.h"
#include "tools/start_up_archive.h"

namespace zr3 {

class WorldMapData {
 public:
  static constexpr int32_t kChipSetId = 0x0200;

  WorldMapData() = default;
  WorldMapData(const WorldMapData&) = delete;
  WorldMapData& operator=(const WorldMapData&) = delete;

  ::testing::AssertionResult Install() {
    const std::string& dir = temp_dir_.path();
    platform::SetProgramDirectory(dir);
    tools::StartUpContent content = tools::MinimalStartUpContent();
    content.more[kWorldMapPictureEntry] = tools::PictureEntry(tools::PlainPicture(820, 576, 17));
    content.more[kWorldMapTableEntry] =
        tools::StreamEntry(tools::MarkerSetTable({tools::MarkerSet{}}));
    if (!tools::WriteArchives(dir, {{kChipSetId, tools::ChipSetData{}.Stored()}}) ||
        !tools::WriteStartUpData(dir, content)) {
      return ::testing::AssertionFailure() << "archives not written";
    }
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
    CurrentState.SetU32(GameState::kMapChips, kChipSetId);
    return ::testing::AssertionSuccess();
  }

 private:
  TempDir temp_dir_;
};

}  // namespace zr3
