/*
 * Queues key bytes for polling readers and writes text at a cursor, either drawn into the
 * framebuffer or sent to standard output. Keys come out of dos_direct_console_input in the order
 * pushed, one byte a call. console_write picks its path by graphics_open at each call; both paths
 * move the same cursor, so a position carries over when the mode changes.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

#include "common/starting_state.h"
#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/fonts.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"

namespace {

constexpr int COLUMNS = SCREEN_W / 8;
constexpr int ROWS = SCREEN_H / 16;
constexpr uint8_t TEXT_COLOUR = 7;
constexpr uint8_t BACK_COLOUR = 0;

std::deque<uint8_t> key_queue;
int cursor_column = 1;
int cursor_row = 1;

void draw_cell(int column, int row, uint8_t c) {
  // gotoxy stores any position unchecked, so this test is what keeps the pixel writes inside the
  // framebuffer.
  if (column < 1 || column > COLUMNS || row < 1 || row > ROWS) return;
  Framebuffer& fb = framebuffer();
  const uint8_t* glyph = &font_vga16[c * 16];
  const int x0 = (column - 1) * 8;
  const int y0 = (row - 1) * 16;
  for (int y = 0; y < 16; ++y) {
    uint8_t* out = &fb.pixels[(y0 + y) * SCREEN_W + x0];
    // Bit 7 is the leftmost pixel. Clear bits are painted too, so a new character fully replaces
    // the old one.
    for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? TEXT_COLOUR : BACK_COLOUR;
  }
}

void write_over_graphics(const char* text) {
  bool drawn = false;
  for (const char* p = text; *p; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (c == '\n') {
      cursor_column = 1;
      ++cursor_row;
    } else if (c == '\r') {
      cursor_column = 1;
    } else {
      // Text past the last column goes on at the start of the next row; rows
      // below the screen are not shown.
      if (cursor_column > COLUMNS) {
        cursor_column = 1;
        ++cursor_row;
      }
      draw_cell(cursor_column, cursor_row, c);
      // This may leave the column at COLUMNS + 1. The wrap waits for the next character, so a
      // newline right after a full row moves down one row, not two.
      ++cursor_column;
      drawn = true;
    }
  }
  if (drawn) framebuffer_touch();
}

}  // namespace

int dos_direct_console_input() {
  // Pumped before the look, so a key queued by the pump is returned by this same call.
  platform_pump();
  if (key_queue.empty()) return -1;
  const int c = key_queue.front();
  key_queue.pop_front();
  return c;
}

void console_push_char(uint8_t c) {
  // A 0 would read as the start of an extended key; function 06h never
  // delivers a bare one.
  if (c != 0) key_queue.push_back(c);
}

void console_push_extended(uint8_t scan) {
  key_queue.push_back(0);
  key_queue.push_back(scan);
}

bool console_key_waiting() { return !key_queue.empty(); }
void console_clear_queue() { key_queue.clear(); }

void console_reset() {
  key_queue.clear();
  cursor_column = 1;
  cursor_row = 1;
}

namespace {
const StartingState console_start(console_reset);
}  // namespace

int console_cursor_column() { return cursor_column; }
int console_cursor_row() { return cursor_row; }

void gotoxy(int column, int row) {
  cursor_column = column;
  cursor_row = row;
}

void console_write(const char* text) {
  if (!text) return;
  if (graphics_open()) {
    write_over_graphics(text);
    return;
  }
  console_stdout(text);
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' || *p == '\r') {
      cursor_column = 1;
      if (*p == '\n') ++cursor_row;
    } else {
      // No wrap at COLUMNS here: the column keeps growing until a line end.
      ++cursor_column;
    }
  }
}

void console_stdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  platform_backend().record_stdout(text);
}

void dos_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its list, so it gets a copy and args stays fresh for the second
  // pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  console_stdout(text.c_str());
}
