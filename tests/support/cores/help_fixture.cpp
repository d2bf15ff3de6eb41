/*
 * Builds help files as bytes, brings the headless machine to the state the help viewer works from,
 * and reads back its pixels and tones. SetUp indexes the help.hlp already in the run directory;
 * use_help_file replaces that file and indexes again, so that the index describes the bytes now on
 * disk.
 */
#include "support/help_fixture.h"

#include <cstring>

#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "help/help_file.h"
#include "help/help_layout.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "ui/main_screen.h"
#include "ui/mouse.h"
#include "ui/window_table.h"

std::string topic_bytes(const std::string& name, const std::vector<std::string>& lines) {
  std::string out = "@" + name + "\r\n";
  // Exactly 17 lines come out: with two given, the other 15 are a bare CR LF, and an 18th is
  // dropped.
  for (size_t i = 0; i < 17; ++i) out += (i < lines.size() ? lines[i] : "") + "\r\n";
  return out;
}

// The program's start without its command line: the learned files read,
// the main screen drawn, the viewer laid out, help.hlp indexed, the mouse
// reset and kept off the screen's last five pixels.
void HelpScreenTest::SetUp() {
  std::memcpy(prog_name, "KESTRIM", sizeof prog_name);
  memory_op(0, MEMORY_LOAD);
  load_dictionary();
  // A failure returns from SetUp at once, so nothing below draws without graphics.
  ASSERT_TRUE(open_start_up_screen());
  init_window_table();
  draw_main_screen();
  layout_help_dialog(2);
  build_help_index();
  mouse_reset();
  mouse_set_range(1, 1, static_cast<int16_t>(max_y - 5), static_cast<int16_t>(max_x - 5));
  // Comes last, so that a test starts with no records from the start-up above.
  headless::clear_records();
}

void HelpScreenTest::TearDown() { closegraph(); }

void HelpScreenTest::use_help_file(const std::string& bytes) {
  dir.write("help.hlp", bytes);
  build_help_index();
}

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
