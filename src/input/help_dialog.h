// The modal help viewer.
#pragma once
#include <cstdint>

#include "help/help_layout.h"

void draw_help_dialog(int16_t slot);
void help_dialog(char* path);
// Puts this piece back as the program finds it at start.
void reset_help_dialog_state();
