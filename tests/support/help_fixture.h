// Help files made to measure, and the machine the viewer runs on: a run
// directory, graphics open, the main screen drawn and the help dialog laid
// out, as start-up leaves them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_env.h"

// One topic as help.hlp holds it: "@" name CR LF, then 17 lines, each with
// CR LF; missing lines are empty.
std::string topic_bytes(const std::string& name, const std::vector<std::string>& lines = {});

// Box codes of the page format, for building lines.
inline const std::string BOX3 = "\xF8";
inline const std::string BOX20 = "\xF5";

class HelpScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces help.hlp and indexes it, as a start with that file would.
  void use_help_file(const std::string& bytes);
  TestDir dir;
};

// The screen's colour numbers, row by row.
std::vector<uint8_t> screen_pixels();
std::vector<uint8_t> rect_pixels(int x, int y, int w, int h);

// Tones of a frequency and duration sounded so far.
int tones_of(unsigned frequency, uint64_t duration_ms);
