// Keyboard, clock box and the program's way out on a request to end.
#pragma once
#include <cstdint>

extern int32_t last_clock_update;  // tick reading at the end of the last refresh
extern int16_t help_open;          // -1 while the help dialog runs
extern int16_t autosave_ticks;     // clock refreshes since the last save

// Pointed at the program's own functions (shell/hooks.cpp): what a request
// to end the program (the window closed, SIGINT, SIGTERM) starts, and the
// save the clock makes after 600 refreshes. By default nothing happens.
extern void (*on_quit_request)();
extern void (*on_autosave)();

uint8_t poll_key(uint16_t* key);
int16_t any_key_pressed();
void update_clock();
// The clock's count without its box, for a front end that shows no time:
// whether a refresh is due (more than a second's ticks since the last), the
// refresh counted (the autosave at the 601st), and the millisecond
// (platform_now_ms) at which the next falls due.
bool clock_refresh_due();
void clock_refreshed();
uint64_t clock_next_refresh_ms();
// Puts this piece back as the program finds it at start.
void reset_keyboard_state();
