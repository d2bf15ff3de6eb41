// The screen under the help dialog, kept in four strip files while it is open.
#pragma once

#include "ui/window_table.h"

void screen_stash(char op, WindowRec rect);
// Puts this piece back as the program finds it at start.
void reset_screen_stash_state();
