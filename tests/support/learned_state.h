// What a run held in memory when it ended (the bit memory and the character
// table), kept in state.bin beside the learned files, so that the run after
// it can be held against it.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "support/test_env.h"

// Runs first_run in a process of its own, which then writes what it holds to
// state.bin and exits with the code first_run gives. Tells that exit code, or
// -1 when the process did not exit.
int first_run_in_child(const std::function<int()>& first_run);

// Whether the bit memory and the character table now hold what the first run
// left in dir's state.bin.
::testing::AssertionResult holds_first_run_state(const TestDir& dir);
