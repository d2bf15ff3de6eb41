// The PC keyboard as the console sees it: which code a key gives, with Shift,
// Ctrl or Alt held, for the keys that do not arrive as typed text. Modified
// function and cursor keys have scan codes of their own, so Shift+F7 is not
// F7 and Alt+F3 is not F3. Backends name the key; this table does the rest.
#pragma once
#include <cstdint>

enum class PcKey : uint8_t {
  ENTER,
  ESC,
  BACKSPACE,
  TAB,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  HOME,
  UP,
  PGUP,
  LEFT,
  RIGHT,
  END,
  DOWN,
  PGDN,
  INS,
  DEL,
  // The letters, for Ctrl with a letter (typing them is text).
  A,
  Z = A + 25,
};

// The letter key for 'a'..'z' or 'A'..'Z'.
constexpr PcKey pc_letter(char c) {
  return static_cast<PcKey>(static_cast<int>(PcKey::A) + ((c | 0x20) - 'a'));
}

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false;
};

struct ConsoleKey {
  bool extended;  // 0 then code
  uint8_t code;
};

// The console code of a key press; false for a key that gives none (a letter
// without Ctrl, which text input types).
bool pc_key_to_console(PcKey key, KeyModifiers mods, ConsoleKey* out);

// Whether an extended key's scan code is a function key, plain or with a
// modifier (F1..F10 and their Shift, Ctrl and Alt rows).
bool pc_is_function_key(uint8_t scan);
