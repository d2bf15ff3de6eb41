// The window that shows the picture: opening and closing it, presenting the
// framebuffer (when it changed, at most once per display refresh), the mouse
// pointer drawn over the picture, the mouse mapped back to screen pixels, and
// Alt+Enter for full screen.
#pragma once
#include <SDL.h>

#include <cstdint>

bool sdl_window_open();
void sdl_window_close();
bool sdl_window_is_open();

// Shows the picture if something changed and a display refresh has passed
// since the last time.
void sdl_window_present_if_due();
// How long a palette write waits for a display refresh of its own before it
// is shown (0: at once), so that each step of a fade is seen.
int sdl_window_fade_wait_ms();
// Milliseconds until a change waiting to be shown may be shown (0 at once),
// or -1 when nothing waits.
int sdl_window_ms_until_due();
// Counts the times the window talked to the window system (showing the
// picture, moving the pointer, ...), which may take events off its connection.
uint64_t sdl_window_talks();
// The window system connection to sleep on for events, -1 when SDL's own
// wait must do.
int sdl_window_event_fd();
// Mouse, window and full-screen events; true when the event was taken.
bool sdl_window_event(const SDL_Event& event);
// Keeps the program's pointer inside this range of screen pixels, and moves
// the real pointer there if it is over the picture outside it.
void sdl_window_confine(int min_x, int min_y, int max_x, int max_y);
// The window itself (null while closed), and a full redraw of it now, as
// when the window system lost its contents: for measuring the real path.
SDL_Window* sdl_window_handle();
// Whole-number scales only from the next opening on (the user's choice; the
// environment's KESTRIM_WHOLE_PIXELS asks the same).
void sdl_window_whole_pixels_only(bool only);
void sdl_window_redraw();
