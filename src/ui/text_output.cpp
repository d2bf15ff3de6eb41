/*
 * Prints running text into windows and keeps the scrolling system log. print_in_window prepares
 * viewport, style and colour according to its mode, then draws character by character, starting
 * new lines at carriage returns and near the right edge. system_message adds one line to
 * log_window, moving down until the window is full and scrolling from then on. Greeting, reply and
 * log line are also passed on as plain text through show_as_text.
 */
#include "ui/text_output.h"

#include <cstring>
#include <string>

#include "common/starting_state.h"
#include "platform/bgi.h"
#include "platform/shown_text.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/window_render.h"

// log_y is the row for the next message, log_last_y the row of the last one that fitted without
// scrolling.
int16_t log_y{}, log_last_y{};

namespace {

constexpr int16_t PRINT_LINE_PITCH = 19;
constexpr int16_t REPLY_LINE_OFFSET = 110;
constexpr int16_t WRAP_MARGIN = 10;
constexpr int16_t LOG_PITCH = 14;
constexpr int16_t LOG_LINE_X = 3;
constexpr int16_t LOG_FULL_MARGIN = 28;
constexpr size_t LOG_MESSAGE_MAX = 58;

}  // namespace

void print_in_window(const char* text, WindowRec rec, int16_t mode, int16_t y, int16_t x) {
  // The pointer is still hidden on return; mouse_read shows it again.
  mouse_hide();
  if (mode == PRINT_GREETING) {
    y = static_cast<int16_t>(y + rec.text_y);
    x = static_cast<int16_t>(x + rec.text_x);
    setcolor(4);
    set_text_viewport(rec);
    // Must follow set_text_viewport, which selects the window's own style.
    set_text_style(8);
  } else if (mode == PRINT_REPLY) {
    y = static_cast<int16_t>(y + rec.text_y + REPLY_LINE_OFFSET);
    x = static_cast<int16_t>(x + rec.text_x);
    set_text_viewport(rec);
    // set_text_viewport has just measured line_height for this window's font, and the scroll step
    // depends on it. The colour is set afterwards because scroll_window leaves the window's fill
    // colour current.
    scroll_window(rec, static_cast<int16_t>(line_height + 2));
    setcolor(11);
  } else {
    measure_line_height();
  }

  int16_t cx = x;
  int16_t n = 0;
  const size_t length = std::strlen(text);
  // The words as they stand on the screen, for whoever reads them as text.
  std::string shown;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == 13) {
      ++n;
      cx = x;
      shown += '\n';
      continue;
    }
    // The program never shows the digit zero.
    if (c == '0') continue;
    shown += c;
    const char one[2] = {c, '\0'};
    cx = static_cast<int16_t>(cx +
                              draw_text(cx, static_cast<int16_t>(y + PRINT_LINE_PITCH * n), one));
    // The check comes after drawing and breaks between characters, not words: in a window 300
    // wide, a new line starts once cx reaches 290. Such a break is not added to the plain text.
    if (cx >= rec.width - WRAP_MARGIN) {
      ++n;
      cx = x;
    }
  }
  if (mode == PRINT_GREETING) show_as_text(ShownText::GREETING, shown.c_str());
  if (mode == PRINT_REPLY) show_as_text(ShownText::REPLY, shown.c_str());
}

void system_message(const char* text) {
  if (text[0] == '\0') {
    // An empty message clears the log and starts it again from the top row.
    log_y = 0;
    clear_window(log_window);
    return;
  }
  // ">" and at most 58 characters of the message.
  char line[1 + LOG_MESSAGE_MAX + 1];
  line[0] = '>';
  std::strncpy(line + 1, text, LOG_MESSAGE_MAX);
  // strncpy writes no terminator when the message has 58 characters or more, so it is set here.
  line[1 + LOG_MESSAGE_MAX] = '\0';
  show_as_text(ShownText::SYSTEM_LINE, line + 1);

  set_text_style(log_window.text_style);
  full_screen_viewport();
  set_text_viewport(log_window);
  // At a height of 100 the limit is 72: rows 0, 14 and so on to 70 are filled directly, which
  // leaves log_y at 84. From then on each message scrolls the log by one pitch and is drawn at row
  // 70, with log_y unchanged.
  if (log_window.height - LOG_FULL_MARGIN < log_y) {
    scroll_window(log_window, LOG_PITCH);
    setcolor(2);
    outtextxy(LOG_LINE_X, log_last_y + log_window.text_y, line);
    return;
  }
  setcolor(2);
  outtextxy(LOG_LINE_X, log_y + log_window.text_y, line);
  log_last_y = log_y;
  log_y = static_cast<int16_t>(log_y + LOG_PITCH);
}

void reset_text_output_state() { log_y = log_last_y = 0; }

namespace {
const StartingState text_output_start(reset_text_output_state);
}  // namespace
