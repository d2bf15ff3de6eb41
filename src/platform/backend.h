// The backend contract: what a backend (a real window, a browser page or the
// scripted headless machine for tests) provides, and what it feeds into the
// machine. The program never includes this; its main installs one backend.
#pragma once
#include <cstdint>

#include "platform/shown_text.h"

// Any member may be left null. Installing the backend fills each null member
// with the platform's default, so the platform calls every member without
// asking; the default is given after each member.
struct Backend {
  // Opens the display; false when there is none. Default: there is none.
  bool (*open_display)() = nullptr;
  void (*close_display)() = nullptr;  // default: nothing to close
  // Moves window-system events into the console queue and the mouse driver.
  // Default: no events.
  void (*pump)() = nullptr;
  // Shows the framebuffer when it changed (at most once per display refresh).
  // Default: nothing is shown.
  void (*present)() = nullptr;
  // Sleeps up to ms milliseconds, waking early on an event. Default: sleep_ms.
  void (*idle_wait)(int ms) = nullptr;
  // Milliseconds since the program started (virtual on the headless machine).
  // Default: the process's steady clock.
  uint64_t (*now_ms)() = nullptr;
  // Sleeps ms milliseconds, presenting the picture meanwhile. Default: a
  // plain sleep.
  void (*sleep_ms)(unsigned ms) = nullptr;
  void (*tone)(unsigned frequency) = nullptr;  // 0 silences; default: silent
  // Confines the real pointer (window coordinates of the 640 x 480 picture).
  // Default: there is no real pointer.
  void (*confine_pointer)(int min_x, int min_y, int max_x, int max_y) = nullptr;
  // Records the command run (headless), returns true when it was handled
  // there and must not be started for real. Default: started for real.
  bool (*intercept_command)(const char* program, const char* argument, int* status) = nullptr;
  // Whether intercept_command carries out this program itself (the page
  // speaks "read" with the browser's voice), so that none need be found on
  // PATH. Default: none is.
  bool (*serves_command)(const char* program) = nullptr;
  // Default: standard output is not recorded.
  void (*record_stdout)(const char* text) = nullptr;
  // Ends the process (the headless machine throws instead). Default: exit.
  void (*exit)(int code) = nullptr;
  // Whether open_display would find a display. Default: whether the backend
  // has open_display at all.
  bool (*display_available)() = nullptr;
  // The local time of day. Default: the system clock's.
  void (*time_of_day)(int* hours, int* minutes, int* seconds) = nullptr;
  // Tells the user something in a box of its own, for a start from a menu,
  // which shows no terminal; returns once it is closed (the headless machine
  // keeps a record). Default: no box.
  void (*message_box)(const char* title, const char* text) = nullptr;
  // The same box, standing beside the program's window until the user
  // answers it, while the program goes on. Default: message_box.
  void (*message_box_beside)(const char* title, const char* text) = nullptr;
  // The words the screen has just shown (platform/shown_text.h), for a
  // backend that can say them as text too. Default: not said.
  void (*shown_text)(ShownText kind, const char* text) = nullptr;
  // The clock is real time, so a loop that polls without pause may let the
  // platform's beat say when a poll must look at it (the headless machine's
  // clock moves with the polls themselves, so every poll there looks).
  bool beats = false;
  // Where no second thread can run (the page) the beat is a count of polls
  // instead, set at each look from the clock so that a run of polls lasts
  // about as long as a beat; the clock is read only by the polls that look.
  bool beats_by_count = false;
  // The idle wait ends on every event the program could take (a key, a
  // click, a request of the page), so only the program's own next task need
  // end it: the wait is not cut into pieces that each wake the process.
  bool waits_end_on_every_event = false;
};

// Installs backend (nullptr: the plain machine of tools and early start-up,
// with no display and no devices).
void platform_use_backend(const Backend* backend);
// The installed backend with every member set.
const Backend& platform_backend();
// The record as it was handed to platform_use_backend, for a wrapper that
// puts it back afterwards; nullptr for the plain machine.
const Backend* platform_installed_backend();

// What a backend feeds in: keys into the console queue (as DOS function 06h
// delivers them), the pointer into the mouse driver (screen pixels; button
// bits 1 left, 2 right, 4 middle), and a request to end the program.
void console_push_char(uint8_t c);
void console_push_extended(uint8_t scan);
void mouse_event_move(int x, int y);
void mouse_event_button(int button_bit, bool down);
void mouse_set_available(bool available);
void platform_request_quit();

// The machine as it is at power-on, for a backend that starts it afresh: the
// console's empty queue and cursor at 1, 1; the mouse driver before its first
// reset (whether a pointer exists is kept); no request to end and no end
// under way.
void console_reset();
void mouse_driver_power_on();
void platform_clear_quit();
