// The window record and the table of 32 of them: 0..15 the main screen,
// 16..20 the help dialog, 21..31 help hot spots.
#pragma once
#include <cstdint>

constexpr int16_t KIND_EMPTY = 0;
constexpr int16_t KIND_TEXT_AREA = -1;
constexpr int16_t KIND_PANEL = 1;
constexpr int16_t KIND_BUTTON = 4;
constexpr int16_t KIND_HOTSPOT = 7;

// Slots used by name.
constexpr int16_t SLOT_SCREEN_FRAME = 0;
constexpr int16_t SLOT_CONVERSATION = 1;
constexpr int16_t SLOT_TITLE_BAR = 2;
constexpr int16_t SLOT_HELP_BUTTON = 3;
constexpr int16_t SLOT_WORD_BUTTON = 4;
constexpr int16_t SLOT_SAVE_BUTTON = 5;
constexpr int16_t SLOT_INPUT = 6;
constexpr int16_t SLOT_LOOK_WORD = 7;
constexpr int16_t SLOT_LOOK_BUTTON = 8;
constexpr int16_t SLOT_HELP_LINE = 9;
constexpr int16_t SLOT_SPEAKER_BUTTON = 10;
constexpr int16_t SLOT_SYSTEM = 11;
constexpr int16_t SLOT_SLEEP_BUTTON = 12;
constexpr int16_t SLOT_TIME = 13;
constexpr int16_t SLOT_FAREWELL_BOX = 14;  // the small box beside "HO OM"
constexpr int16_t SLOT_EXIT_BUTTON = 15;
constexpr int16_t SLOT_HELP_EXIT = 16;
constexpr int16_t SLOT_HELP_GENERAL = 17;
constexpr int16_t SLOT_HELP_RETURN = 18;
constexpr int16_t SLOT_HELP_TEXT = 19;
constexpr int16_t SLOT_HELP_PANEL = 20;
constexpr int16_t SLOT_FIRST_HOTSPOT = 21;
constexpr int16_t SLOT_LAST_HOTSPOT = 31;

struct WindowRec {
  int16_t x, width, height, y;
  int16_t fill_color, frame_color;
  int16_t state, kind;
  char caption[20];
  char hotkey_label[8];
  int16_t text_style;
  uint16_t key_code;
  int16_t text_y, text_x, margin;
};

extern WindowRec win_table[32];
extern WindowRec log_window;

// Whether (px, py) lies inside the window, its edges not included: where a
// click is taken as the window's.
bool point_in_window(const WindowRec& rec, int px, int py);

void init_window_table();
// Puts this piece back as the program finds it at start.
void reset_window_table_state();
