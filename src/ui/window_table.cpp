/*
 * Fills the first sixteen entries of the window table from a constant layout, tests whether a
 * point falls inside a window, and zeroes the table again. init_window_table reads max_x and
 * max_y, so both must be set before it runs. log_window is a separate copy of one entry, so it is
 * filled after the table and reset alongside it.
 */
#include "ui/window_table.h"

#include <cstring>

#include "common/key_codes.h"
#include "common/settings.h"
#include "common/starting_state.h"

WindowRec win_table[32]{};
WindowRec log_window{};

namespace {

// One main-screen slot as start-up lays it out; the whole-screen frame's size
// follows the screen and is filled in from max_x and max_y.
struct SlotLayout {
  // This order differs from WindowRec's, so rows are copied field by field, by name.
  int16_t slot, kind, x, y, width, height, fill_color, frame_color, text_style, text_x, text_y,
      margin;
  const char* caption;
  const char* hotkey_label;
  uint16_t key_code;
};

constexpr SlotLayout main_screen_layout[] = {
    {SLOT_SCREEN_FRAME, KIND_PANEL, 5, 5, 0, 0, 8, 7, 0, 0, 0, 5, "", "", 0},
    {SLOT_CONVERSATION, KIND_TEXT_AREA, 200, 53, 420, 146, 0, 7, 8, 4, 2, 4, "", "", 0},
    {SLOT_TITLE_BAR, KIND_PANEL, 20, 7, 600, 27, 8, 7, 0, 0, 0, 0, "", "", 0},
    {SLOT_HELP_BUTTON, KIND_BUTTON, 20, 220, 110, 25, 7, 0, 4, 26, 1, 0, "HELP", "F1", KEY_F1},
    {SLOT_WORD_BUTTON, KIND_BUTTON, 20, 250, 110, 25, 7, 0, 4, 22, 1, 0, "WORD", "F2", KEY_F2},
    {SLOT_SAVE_BUTTON, KIND_BUTTON, 20, 280, 110, 25, 7, 0, 4, 26, 0, 0, "SAVE", "F3", KEY_F3},
    {SLOT_INPUT, KIND_TEXT_AREA, 200, 220, 420, 50, 0, 7, 6, 10, 16, 4, "", "", 0},
    {SLOT_LOOK_WORD, KIND_TEXT_AREA, 20, 430, 110, 30, 0, 7, 8, 4, 4, 4, "", "", 0},
    {SLOT_LOOK_BUTTON, KIND_BUTTON, 20, 370, 110, 25, 7, 0, 4, 26, 1, 0, "LOOK", "F6", KEY_F6},
    {SLOT_HELP_LINE, KIND_TEXT_AREA, 160, 430, 460, 30, 0, 7, 9, 5, 2, 4, "", "", 0},
    {SLOT_SPEAKER_BUTTON, KIND_BUTTON, 20, 310, 110, 25, 7, 0, 4, 8, 1, 0, "SPEAKER", "F4", KEY_F4},
    {SLOT_SYSTEM, KIND_TEXT_AREA, 200, 295, 220, 100, 0, 7, 2, 0, 0, 4, "", "", 0},
    {SLOT_SLEEP_BUTTON, KIND_BUTTON, 20, 340, 110, 25, 0, 0, 4, 22, 1, 0, "SLEEP", "F5", KEY_F5},
    {SLOT_TIME, KIND_TEXT_AREA, 465, 296, 110, 30, 0, 7, 4, 0, 2, 4, "", "", 0},
    {SLOT_FAREWELL_BOX, KIND_TEXT_AREA, 515, 346, 10, 5, 13, 7, 0, 0, 0, 2, "", "", 0},
    {SLOT_EXIT_BUTTON, KIND_BUTTON, 465, 370, 110, 25, 7, 0, 4, 26, 1, 0, "EXIT", "F7", KEY_F7},
};

}  // namespace

void init_window_table() {
  for (const SlotLayout& l : main_screen_layout) {
    // The slot picks the entry, so the rows may stand in any order; state is not written and keeps
    // what the entry held.
    WindowRec& w = win_table[l.slot];
    w.kind = l.kind;
    w.x = l.x;
    w.y = l.y;
    w.width = l.width;
    w.height = l.height;
    w.fill_color = l.fill_color;
    w.frame_color = l.frame_color;
    w.text_style = l.text_style;
    w.text_x = l.text_x;
    w.text_y = l.text_y;
    w.margin = l.margin;
    w.key_code = l.key_code;
    // Captions hold 19 characters and labels 7, with room for the NUL.
    std::strncpy(w.caption, l.caption, sizeof w.caption - 1);
    // strncpy writes no NUL when the source fills the count, so the last byte is set by hand.
    w.caption[sizeof w.caption - 1] = '\0';
    std::strncpy(w.hotkey_label, l.hotkey_label, sizeof w.hotkey_label - 1);
    w.hotkey_label[sizeof w.hotkey_label - 1] = '\0';
  }
  // With max_x at 639 the width is 630, and the frame runs from x 5 to 635.
  win_table[SLOT_SCREEN_FRAME].width = static_cast<int16_t>(max_x - 9);
  win_table[SLOT_SCREEN_FRAME].height = static_cast<int16_t>(max_y - 9);
  log_window = win_table[SLOT_SYSTEM];
}

bool point_in_window(const WindowRec& rec, int px, int py) {
  // HELP, at x 20 and 110 wide, takes px 21 to 129; a zeroed record takes no point.
  return rec.x < px && px < rec.x + rec.width && rec.y < py && py < rec.y + rec.height;
}

void reset_window_table_state() {
  // Records hold only integers and characters, so zero bytes make each one KIND_EMPTY with empty
  // strings.
  std::memset(win_table, 0, sizeof win_table);
  std::memset(&log_window, 0, sizeof log_window);
}

namespace {
const StartingState window_table_start(reset_window_table_state);
}  // namespace
