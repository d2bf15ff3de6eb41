// A message box of the program's own on the desktop, for what must be said
// before or without the program's window.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How long a box waits for the user before it goes by itself.
constexpr int MESSAGE_BOX_MS = 20000;

// Shows title and text with an OK button, in a window of the program's own
// window class, until the user closes it (OK, Return, Escape, Space, the
// close button), a terminal signal asks the program to end, or timeout_ms
// have passed (never, when it is below 0). The box lays the text out itself
// at its own width: lines are broken at blanks, and a line break in the text
// (a blank line between paragraphs too) is kept. Its font and sizes follow
// the screen's resolution, and it is made small enough to fit the screen.
// False only when no box could be shown (no display).
bool show_message_box(const char* title, const char* text, int timeout_ms = MESSAGE_BOX_MS);

// The same box in a process of its own, which stands over the program's
// window until the user answers it, while the program goes on. It goes when
// the program ends (end_message_boxes) or goes away.
void show_message_box_beside(const char* title, const char* text);
// Takes away the boxes of show_message_box_beside still standing.
void end_message_boxes();

// The text in lines no wider than width as measure gives widths: broken at
// blanks, a word wider than a line broken where it must be; each line break
// of the text kept, so an empty line stays between paragraphs.
std::vector<std::string> message_box_lines(const std::string& text, int width,
                                           const std::function<int(std::string_view)>& measure);
