// Running assembled event scripts from a test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/random.h"
#include "field/script/script.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/saved_globals.h"
#include "tools/script_assembler.h"
#include "tools/script_disassembler.h"

// A script block in a heap buffer of exactly its size, so that the sanitizers see any read past
// its end.
class ScriptBlock {
 public:
  explicit ScriptBlock(const std::vector<uint8_t>& bytes)
      : size_(bytes.size()), bytes_(new uint8_t[bytes.size()]) {
    std::copy(bytes.begin(), bytes.end(), bytes_.get());
  }
  std::span<const uint8_t> Span() const { return {bytes_.get(), size_}; }

 private:
  size_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
};

// Makes the block ScriptBase and runs it from start; a failing check in the test shows the
// block's listing.
class ScriptRunTest : public testing::Test {
  zr3::SavedEngineGlobals saved_engine_;
  zr3::SavedGlobal<std::span<const uint8_t>> saved_script_base_{zr3::ScriptBase};
  zr3::SavedGlobal<zr3::GameState> saved_state_{zr3::CurrentState};
  zr3::SavedGlobal<uint32_t> saved_random_{zr3::RandomState};

 protected:
  uint32_t Run(const std::vector<uint8_t>& bytes, uint16_t start = 0) {
    block_ = std::make_unique<ScriptBlock>(bytes);
    listing_.reset();  // traces leave in the reverse order of their making
    listing_ = std::make_unique<testing::ScopedTrace>(__FILE__, __LINE__,
                                                      "script:\n" + zr3::tools::Disassemble(bytes));
    zr3::SetScriptBase(block_->Span());
    return zr3::RunScriptAt(start);
  }
  uint32_t Run(const zr3::tools::ScriptAssembler& as, uint16_t start = 0) {
    return Run(as.Finish(), start);
  }

  std::unique_ptr<ScriptBlock> block_;
  std::unique_ptr<testing::ScopedTrace> listing_;
};
