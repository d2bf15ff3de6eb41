// The mouse pointer the backends draw over the picture: X outline, # fill,
// . clear; its hot spot is the top-left pixel. The window and the browser
// show the same arrow, placed and redrawn by the same rules.
#pragma once

constexpr int ARROW_W = 11;
constexpr int ARROW_H = 17;
constexpr const char* ARROW[ARROW_H] = {
    "X..........", "XX.........", "X#X........", "X##X.......", "X###X......", "X####X.....",
    "X#####X....", "X######X...", "X#######X..", "X########X.", "X#####XXXXX", "X##X##X....",
    "X#X.X##X...", "XX..X##X...", "X....X##X..", ".....X##X..", "......XX...",
};

// Where the arrow stands for the real pointer at (pointer_x, pointer_y) in
// screen pixels: inside the mouse driver's range and the screen.
void arrow_position(int pointer_x, int pointer_y, int* x, int* y);

// Whether the arrow must be drawn again: it was shown (at x, y) or hidden
// (shown false) and the driver now shows it elsewhere, or the other way.
bool arrow_changed(bool shown, int x, int y, int pointer_x, int pointer_y);
