// Starting the headless backend from a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/backend.h"

// Starts the backend with these options, always headless. On failure the result carries the
// backend's reason: ASSERT_TRUE(StartHeadless()).
inline ::testing::AssertionResult StartHeadless(platform::BackendOptions options = {}) {
  options.headless = true;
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
