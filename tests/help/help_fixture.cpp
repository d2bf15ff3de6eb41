/*
 * Builds help files, starts the program on the headless screen and reads back the pixels and tones
 * that the help tests compare.
 */
#include "help_fixture.h"

#include "help/help_file.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "shell/shell.h"

std::string topic_bytes(const std::string& name, const std::vector<std::string>& lines) {
  std::string out = "@" + name + "\r\n";
  // Missing lines become empty and lines past the seventeenth are dropped, so a topic has
  // seventeen lines whatever is passed.
  for (size_t i = 0; i < 17; ++i) out += (i < lines.size() ? lines[i] : "") + "\r\n";
  return out;
}

void HelpScreenTest::SetUp() {
  char program[] = "KESTRIM.EXE";
  char* argv[] = {program, nullptr};
  parse_command_line(1, argv);
  start_up();
  // Tones recorded during the start must not count in a test.
  headless::clear_records();
}

void HelpScreenTest::TearDown() { closegraph(); }

void HelpScreenTest::use_help_file(const std::string& bytes) {
  dir.write("help.hlp", bytes);
  build_help_index();
}

// Pixels come row by row: (col, row) is at (row - y) * w + col - x.
std::vector<uint8_t> rect_pixels(int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(w) * h);
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) out.push_back(headless::pixel(col, row));
  return out;
}

std::vector<uint8_t> screen_pixels() { return rect_pixels(0, 0, 640, 480); }

int tones_of(unsigned frequency, uint64_t duration_ms) {
  int n = 0;
  for (const auto& t : headless::tones())
    if (t.frequency == frequency && t.duration_ms == duration_ms) ++n;
  return n;
}
