// Starting a backend from a test: headless, or SDL with dummy drivers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/backend.h"

// Virtual time after which a test's run ends the process: no test runs this long, so a loop that
// never reaches its end fails in seconds instead of at the test's timeout.
constexpr uint64_t kTestVirtualTimeLimitMs = 10 * 60 * 1000;

// Starts the backend with these options, always headless. On failure the result carries the
// backend's reason: ASSERT_TRUE(StartHeadless()).
inline ::testing::AssertionResult StartHeadless(platform::BackendOptions options = {}) {
  options.headless = true;
  if (options.virtual_time_limit_ms == 0) options.virtual_time_limit_ms = kTestVirtualTimeLimitMs;
  std::string error;
  if (!platform::StartBackend(options, &error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

// The same with the virtual clock starting at clock_start_ms and each present costing
// present_cost_ms of virtual time.
inline ::testing::AssertionResult StartHeadlessAt(uint32_t clock_start_ms,
                                                  uint32_t present_cost_ms = 0) {
  platform::BackendOptions options;
  options.clock_start_ms = clock_start_ms;
  options.present_cost_ms = present_cost_ms;
  return StartHeadless(options);
}

// The SDL backend under SDL's dummy video and audio drivers: real timer and sound threads
// without a window or a sound card.
inline ::testing::AssertionResult StartDummySdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  if (!platform::StartBackend(platform::BackendOptions{}, &error)) {
    return ::testing::AssertionFailure() << error;
  }
  return ::testing::AssertionSuccess();
}
