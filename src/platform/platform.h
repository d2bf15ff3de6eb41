// What the program asks of the machine beyond the DOS services: events
// pumped in, the picture shown, the idle wait, the quit request and the exit.
// The backend that answers is installed through platform/backend.h.
#pragma once
#include <cstdint>

// Calls the backend's pump at most about once a millisecond, so polling loops
// stay cheap.
void platform_pump();
void platform_present();
// For loops that found nothing to do: lets the process sleep for a moment.
void platform_idle_wait();
// The window's close button or a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// asked the program to end.
bool platform_quit_requested();
void platform_install_signal_handlers();
[[noreturn]] void platform_exit(int code);
// The backend's message box; nothing without one.
void platform_message_box(const char* title, const char* text);

// The display is gone for good (its server ended, or closed the connection):
// the backend calls this from wherever it found out and draws nothing more.
// The program's hook tells what happened, keeps what must not be lost and
// ends the program; without one (or when it returns) the program ends with
// code 1 after a line on standard error. Never returns.
[[noreturn]] void platform_display_lost(const char* what);
extern void (*on_display_lost)(const char* what);
