// Keys of the page become what the DOS console delivers, as in the window:
// printable characters (Latin-1), the control keys as their ASCII codes and
// the function and cursor keys as 0 followed by their BIOS scan code. Nothing
// here touches the browser, so the table can be checked on any machine.
#pragma once
#include <cstdint>

// Modifier bits the page passes with a key.
namespace web_mod {
constexpr int SHIFT = 1, CTRL = 2, ALT = 4, ALT_GRAPH = 8, META = 16;
}

struct WebKey {
  enum Kind { NONE, CHAR, EXTENDED } kind;
  uint8_t code;
};

// The console code of a key press, from the key's name as the page reports
// it ("F1", "ArrowUp", "a", "é", ...) and the modifiers held. NONE for keys
// the program has no use for; the page leaves those to the browser.
WebKey web_key_to_console(const char* key, int mods);

// A held key repeats, but a command (save, help, sleep, ...) is asked for
// once however long its key is held: the function keys, with any modifier,
// and Ctrl+Home, the help viewer's twin of F1. Typing and moving keys repeat.
bool web_is_command_key(const WebKey& key);
