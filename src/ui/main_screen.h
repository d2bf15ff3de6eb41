// The main screen and its picture, chip.map.
#pragma once

extern const char maker_line[];

void draw_main_screen();
void load_chip_picture();
