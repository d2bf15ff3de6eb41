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
// The window's close button, SIGINT or SIGTERM asked the program to end.
bool platform_quit_requested();
void platform_install_signal_handlers();
[[noreturn]] void platform_exit(int code);
