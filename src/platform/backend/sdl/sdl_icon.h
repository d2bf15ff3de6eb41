// KESTRIM's icon for its own window, drawn at build time from the picture
// (chip.map) as the desktop icons are, at several sizes: task bars that do
// not match windows with desktop entries show the one that suits them.
#pragma once

struct SDL_Window;

struct KestrimIcon {
  int size;                   // pixels across and down
  const unsigned char* rgba;  // RGBA, row by row
};
extern const KestrimIcon kestrim_icons[];  // smallest first
extern const int kestrim_icon_count;

void sdl_set_window_icon(SDL_Window* window);
