// A fresh run directory on the headless machine with graphics open and the
// window table as start-up leaves it (main screen and help dialog records),
// and the mouse driver found.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "platform/backend/headless/headless.h"
#include "support/test_env.h"

class MainScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TestDir dir;
};

// One script event: an ordinary character (0..255) or an extended key given as
// its key code (scan code * 256).
void script_events(std::initializer_list<unsigned> events);

// A point strictly inside a window slot, a few pixels from its top-left corner.
struct Point {
  int x, y;
};
Point inside(int16_t slot);
