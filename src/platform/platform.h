// What the program asks of the machine beyond the DOS services: events
// pumped in, the picture shown, the idle wait, the quit request and the exit.
// The backend that answers is installed through platform/backend.h.
#pragma once
#include <atomic>
#include <cstdint>

// Calls the backend's pump at most about once a millisecond, so polling loops
// stay cheap.
void platform_pump();
// Milliseconds since the program started. The pump that follows takes its
// time from this reading rather than reading the clock again.
uint64_t platform_now_ms();

// A loop that polls without pause (the SLEEP mode's dream) reads the clock,
// the window system and the keys only when the platform's beat, about once a
// millisecond, says something may have changed; the polls between look at
// nothing. The beat runs only while polls come without a wait between them.
// Where no second thread can run (the browser's page) the beat is a number
// of polls instead, set at each look so that a run of polls lasts about as
// long as a beat.
namespace platform_beat {
extern std::atomic<bool> look;  // the next poll must look
extern uint32_t polls_left;     // polls that may still skip before one must look
}  // namespace platform_beat
// Whether this poll may skip looking: the beat runs and has not come since
// the last poll that looked.
inline bool platform_poll_may_skip() {
  return !platform_beat::look.load(std::memory_order_relaxed);
}
// How many polls from now on may skip at most; the beat may end the run
// sooner (0: the next poll must look).
inline uint32_t platform_polls_may_skip() {
  return platform_poll_may_skip() ? platform_beat::polls_left : 0;
}
// Said for polls that skipped, one by one or a run at a time.
inline void platform_polls_skipped(uint32_t n) {
  platform_beat::polls_left -= n;
  if (platform_beat::polls_left == 0) platform_beat::look.store(true, std::memory_order_relaxed);
}
// Said by a poll that looked; starts the beat once polls come without pause.
void platform_poll_looked();
void platform_present();
// For loops that found nothing to do: lets the process sleep for a moment.
void platform_idle_wait();
// The time (platform_now_ms) by which the program next has something to do
// of its own accord (the clock box's next second): an idle wait ends then.
void platform_wake_at(uint64_t ms);
// The mouse pointer was hidden or shown: the program may show it again a
// step at a time as it reads the mouse, so the next idle wait is short.
void platform_pointer_shown_or_hidden();
// Sleeps ms milliseconds (the picture is presented meanwhile).
void platform_sleep_ms(unsigned ms);
// The window's close button or a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// asked the program to end.
bool platform_quit_requested();
// The signal that asked, 0 when none did.
int platform_quit_signal();
void platform_install_signal_handlers();
[[noreturn]] void platform_exit(int code);
// The backend's message box; nothing without one.
void platform_message_box(const char* title, const char* text);
// The backend's box that stands beside the program's window while the
// program goes on; the backend's message box where it has no such box.
void platform_message_box_beside(const char* title, const char* text);

// The display is gone for good (its server ended, or closed the connection):
// the backend calls this from wherever it found out and draws nothing more.
// The program's hook tells what happened, keeps what must not be lost and
// ends the program; when it returns (by default it does nothing) the program
// ends with code 1 after a line on standard error. Never returns.
[[noreturn]] void platform_display_lost(const char* what);
extern void (*on_display_lost)(const char* what);

// The machine's host asks for what was learned to be written now: the page
// before it hands the learned files out, and as its tab goes. Pointed at the
// program's save; by default nothing is written.
extern void (*on_save_request)();
