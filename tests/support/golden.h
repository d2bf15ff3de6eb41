// Golden pictures: the screen compared pixel for pixel with a committed PNG
// under tests/golden. On a mismatch (or a missing golden) the actual picture
// is written to the build directory as golden-actual/NAME.png for review, so
// a failing run leaves the source tree as it was. Setting
// KESTRIM_UPDATE_GOLDEN=1 writes the golden instead.
#pragma once
#include <gtest/gtest.h>

#include <string>

::testing::AssertionResult matches_golden(const std::string& name);
// The same for a rectangle of the screen only.
::testing::AssertionResult matches_golden_rect(const std::string& name, int x, int y, int w, int h);
