// The main screen and its picture, chip.map.
#pragma once

#include <cstdint>

extern const char maker_line[];

// The picture's file in the run directory.
constexpr char CHIP_PICTURE_FILE[] = "chip.map";
// The picture's place on the screen, edges inclusive: 155 x 157 pixels.
constexpr int CHIP_LEFT = 12, CHIP_TOP = 50, CHIP_RIGHT = 166, CHIP_BOTTOM = 206;
constexpr int CHIP_W = CHIP_RIGHT - CHIP_LEFT + 1, CHIP_H = CHIP_BOTTOM - CHIP_TOP + 1;

// The screen as the program opens it at start-up: graphics at 640 x 480, its
// largest coordinates in max_x and max_y, the palette entries of
// set_start_up_palette and the border in the shadows' grey. False when
// there is no screen to draw on.
bool open_start_up_screen();
// The palette entries the program changes at start-up: 3 the grey of the
// shadows, 5 the activity colour (black while the program waits), 4 red.
void set_start_up_palette();
void set_border_color(uint8_t colour);

void draw_main_screen();
void load_chip_picture();

// Pointed at the program's own functions (shell/hooks.cpp): what fills the
// time box once the screen is drawn, and what happens when chip.map cannot be
// opened. By default nothing: the time box stays empty, the picture's area
// stays as it was drawn.
extern void (*on_main_screen_drawn)();
extern void (*on_chip_picture_missing)();
