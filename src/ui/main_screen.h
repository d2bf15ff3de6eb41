// The main screen and its picture, chip.map.
#pragma once

extern const char maker_line[];

void draw_main_screen();
void load_chip_picture();

// Installed by the program: what fills the time box once the screen is drawn,
// and what happens when chip.map cannot be opened.
extern void (*on_main_screen_drawn)();
extern void (*on_chip_picture_missing)();
