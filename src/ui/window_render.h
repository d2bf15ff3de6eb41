// Windows, panels and buttons drawn from their records.
#pragma once
#include <cstdint>

#include "ui/window_table.h"

// Each rec is passed by value, so changes made to it never reach the caller's record, and it does
// not hold its own slot number.
void set_text_viewport(WindowRec rec);
void clear_window(WindowRec rec);
void draw_window(WindowRec rec, int16_t slot, int16_t shadow);
void highlight_window(int16_t slot, int16_t on);
void set_button_state(int16_t slot, int16_t on);
void set_button_state_quick(WindowRec rec, int16_t slot, int16_t on);
void draw_button(WindowRec rec, int16_t extra);
void scroll_window(WindowRec rec, int16_t step);
