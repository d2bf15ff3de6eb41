// What the platform needs from the machine it runs on, and what the program
// asks of it beyond the DOS services: the backend (a real window, or the
// scripted headless machine for tests), the quit request and the idle wait.
#pragma once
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
};

// Every member may be left null; the platform then does without it (no pump,
// no picture, a real sleep for waits, a silent speaker, no recording).

// Switches the machine under a running program (a test may wrap the one in
// use); nothing the program holds changes.
void platform_use_backend(const Backend* backend);
const Backend& platform_backend();

// Calls the backend's pump at most about once a millisecond, so polling loops
// stay cheap.
void platform_pump();
void platform_present();
// For loops that found nothing to do: lets the process sleep for a moment.
void platform_idle_wait();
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
