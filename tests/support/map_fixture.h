// A program directory of the test's own with the data archives of a map: archive 9 from
// content_ with the world block table world_, and the entries of entries_ by id. Work areas
// and the headless backend are up; the loaders remember nothing loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/work_areas.h"
#include "field/script/script.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/log_traces.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/map_builder.h"
#include "tools/start_up_archive.h"

class MapDataTest : public TempDirTest {
  zr3::SavedGlobal<std::span<const uint8_t>> saved_script_base_{zr3::ScriptBase};
  zr3::SavedGlobal<zr3::GameState> saved_state_{zr3::CurrentState};
  zr3::SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::current_path(dir_);
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(zr3::AllocWorkAreas());
    zr3::ResetLoaderCaches();
    content_ = zr3::tools::MinimalStartUpContent();
  }
  void TearDown() override {
    zr3::CloseDebugLog();
    zr3::LogEnabled = 0;
    zr3::FreeWorkAreas();
    TempDirTest::TearDown();
  }

  // Writes the archives, reads their tables anew and loads the world block table.
  void Install() {
    content_.world_block_table = world_.Raw();
    ASSERT_TRUE(zr3::tools::WriteArchives(dir_, entries_));
    ASSERT_TRUE(zr3::tools::WriteStartUpData(dir_, content_));
    zr3::detail::ForgetArchiveIndexes();
    zr3::LoadArchiveIndexes();
    ASSERT_TRUE(zr3::LoadWorldBlockTable());
  }

  void StartLog() {
    zr3::LogEnabled = 1;
    zr3::OpenDebugLog();
  }
  // The loaders' trace lines so far.
  std::vector<std::string> Traces(std::vector<std::string_view> prefixes = {"Ld "}) {
    return LogTraces(At("ZR3TXT.LOG"), prefixes);
  }

  zr3::tools::StartUpContent content_;
  zr3::tools::WorldTableData world_;
  std::map<int32_t, zr3::tools::Bytes> entries_;
};
