// What the platform needs from the machine it runs on, and what the program
// asks of it beyond the DOS services: the backend (a real window, or the
// scripted headless machine for tests), the quit request and the idle wait.
#pragma once
#include <atomic>
#include <cstdint>

struct Backend {
  const char* name = nullptr;
  // Opens the display; false when there is none.
  bool (*open_display)() = nullptr;
  void (*close_display)() = nullptr;
  // Moves window-system events into the console queue and the mouse driver.
  void (*pump)() = nullptr;
  // Shows the framebuffer when it changed (at most once per display refresh).
  void (*present)() = nullptr;
  // Sleeps up to ms milliseconds, waking early on an event.
  void (*idle_wait)(int ms) = nullptr;
  // Milliseconds since the program started (virtual on the headless machine).
  uint64_t (*now_ms)() = nullptr;
  // Sleeps ms milliseconds, presenting the picture meanwhile.
  void (*sleep_ms)(unsigned ms) = nullptr;
  void (*tone)(unsigned frequency) = nullptr;  // 0 silences
  // Confines the real pointer (window coordinates of the 640 x 480 picture).
  void (*confine_pointer)(int min_x, int min_y, int max_x, int max_y) = nullptr;
  // Records the command run (headless), returns true when it was handled
  // there and must not be started for real.
  bool (*intercept_command)(const char* program, const char* argument, int* status) = nullptr;
  void (*record_stdout)(const char* text) = nullptr;
  // Ends the process (the headless machine throws instead); never returns.
  void (*exit)(int code) = nullptr;
  // Whether open_display would find a display; a missing member means yes.
  bool (*display_available)() = nullptr;
  // The local time of day; a missing member means the system clock's.
  void (*time_of_day)(int* hours, int* minutes, int* seconds) = nullptr;
  // The clock is real time, so a loop that polls without pause may let the
  // platform's beat say when a poll must look at it (the headless machine's
  // clock moves with the polls themselves, so every poll there looks).
  bool beats = false;
};

// Every member may be left null; the platform then does without it (no pump,
// no picture, a real sleep for waits, a silent speaker, no recording).

void platform_use_backend(const Backend* backend);
const Backend& platform_backend();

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
namespace platform_beat {
extern std::atomic<bool> look;  // the next poll must look
}
// Whether this poll may skip looking: the beat runs and has not come since
// the last poll that looked.
inline bool platform_poll_may_skip() {
  return !platform_beat::look.load(std::memory_order_relaxed);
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
void platform_request_quit();
void platform_clear_quit();
void platform_install_signal_handlers();
[[noreturn]] void platform_exit(int code);

// The display is gone for good (its server ended, or closed the connection):
// the backend calls this from wherever it found out and draws nothing more.
// The program's hook tells what happened, keeps what must not be lost and
// ends the program; without one (or when it returns) the program ends with
// code 1 after a line on standard error. Never returns.
[[noreturn]] void platform_display_lost(const char* what);
extern void (*on_display_lost)(const char* what);
