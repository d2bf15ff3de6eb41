// The screen under the help dialog, kept in four strip files while it is open.
#pragma once

#include "ui/window_table.h"

// The operations of screen_stash.
constexpr char STASH_SAVE = 'S';     // keeps the screen under rect in the strip files
constexpr char STASH_RESTORE = 'H';  // puts it back and removes the files

void screen_stash(char op, WindowRec rect);
// Puts this piece back as the program finds it at start.
void reset_screen_stash_state();
