// A message box of the program's own on the desktop, for what must be said
// before or without the program's window.
#pragma once

// How long a box waits for the user before it goes by itself.
constexpr int MESSAGE_BOX_MS = 20000;

// Shows title and text with an OK button, in a window of the program's own
// window class, until the user closes it (OK, Return, Escape, Space, the
// close button), a terminal signal asks the program to end, or timeout_ms
// have passed. False when no box could be shown (no display).
bool show_message_box(const char* title, const char* text, int timeout_ms = MESSAGE_BOX_MS);
