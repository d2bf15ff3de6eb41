// The window record and the table of 32 of them: 0..15 the main screen,
// 16..20 the help dialog, 21..31 help hot spots.
#pragma once
#include <cstdint>

constexpr int16_t KIND_EMPTY = 0;
constexpr int16_t KIND_TEXT_AREA = -1;
constexpr int16_t KIND_PANEL = 1;
constexpr int16_t KIND_BUTTON = 4;
constexpr int16_t KIND_HOTSPOT = 7;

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

void init_window_table();
