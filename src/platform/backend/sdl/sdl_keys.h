// Keyboard events of the window become what the DOS console delivers: printable
// characters from text input (Latin-1), the control keys as their ASCII codes
// and the function and cursor keys as 0 followed by their BIOS scan code.
#pragma once
#include <SDL.h>

#include <cstdint>

struct ConsoleKey {
  bool extended;  // 0 then code
  uint8_t code;
};

// The console code of a key press that text input does not deliver; false for
// keys that arrive as text or have no code.
bool sdl_key_to_console(SDL_Keycode sym, uint16_t mod, ConsoleKey* out);
// Puts the characters of a text input event into the console queue; characters
// beyond Latin-1 have no code in the program's character set and are dropped.
void sdl_text_to_console(const char* utf8, uint16_t mod);
// Both of the above for one event; true when the event was a key or text event.
// The auto-repeat of a command key (F1..F10, Ctrl+Home) is dropped.
bool sdl_keyboard_event(const SDL_Event& event);
