// KESTRIM's icon for its own window, drawn at build time from the picture
// (chip.map) as the desktop icons are: task bars that do not match windows
// with desktop entries show it.
#pragma once

struct SDL_Window;

extern const int kestrim_icon_size;              // pixels across and down
extern const unsigned char kestrim_icon_rgba[];  // RGBA, row by row

void sdl_set_window_icon(SDL_Window* window);
