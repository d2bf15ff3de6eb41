// The mouse pointer the backends draw over the picture: X outline, # fill,
// . clear; its hot spot is the top-left pixel. The window and the browser
// show the same arrow.
#pragma once

constexpr int ARROW_W = 11;
constexpr int ARROW_H = 17;
constexpr const char* ARROW[ARROW_H] = {
    "X..........", "XX.........", "X#X........", "X##X.......", "X###X......", "X####X.....",
    "X#####X....", "X######X...", "X#######X..", "X########X.", "X#####XXXXX", "X##X##X....",
    "X#X.X##X...", "XX..X##X...", "X....X##X..", ".....X##X..", "......XX...",
};
