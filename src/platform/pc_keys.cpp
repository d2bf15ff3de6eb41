#include "platform/pc_keys.h"

#include "common/key_codes.h"

namespace {

// Scan codes of the function keys with a modifier: Shift, Ctrl and Alt each
// have a row of ten. With several held the keyboard gives Alt's, then Ctrl's.
constexpr uint8_t SHIFT_F1 = 0x54, CTRL_F1 = 0x5E, ALT_F1 = 0x68;
// Shift+Tab is the back-tab, an extended key.
constexpr uint8_t BACK_TAB = 0x0F;
// The cursor keys that have a Ctrl code of their own; the others give their
// plain code whatever is held.
constexpr uint8_t CTRL_LEFT = 0x73, CTRL_RIGHT = 0x74, CTRL_END = 0x75, CTRL_PGDN = 0x76,
                  CTRL_PGUP = 0x84;

struct CursorKey {
  PcKey key;
  uint8_t plain, with_ctrl;  // 0: as plain
};

constexpr CursorKey CURSOR_KEYS[] = {
    {PcKey::HOME, scan::HOME, scan::CTRL_HOME},
    {PcKey::UP, scan::UP, 0},
    {PcKey::PGUP, scan::PGUP, CTRL_PGUP},
    {PcKey::LEFT, scan::LEFT, CTRL_LEFT},
    {PcKey::RIGHT, scan::RIGHT, CTRL_RIGHT},
    {PcKey::END, scan::END, CTRL_END},
    {PcKey::DOWN, scan::DOWN, 0},
    {PcKey::PGDN, scan::PGDN, CTRL_PGDN},
    {PcKey::INS, scan::INS, 0},
    {PcKey::DEL, scan::DEL, 0},
};

uint8_t function_key_scan(int index, KeyModifiers mods) {
  if (mods.alt) return static_cast<uint8_t>(ALT_F1 + index);
  if (mods.ctrl) return static_cast<uint8_t>(CTRL_F1 + index);
  if (mods.shift) return static_cast<uint8_t>(SHIFT_F1 + index);
  return static_cast<uint8_t>(scan::F1 + index);
}

}  // namespace

bool pc_key_to_console(PcKey key, KeyModifiers mods, ConsoleKey* out) {
  switch (key) {
    case PcKey::ENTER: *out = {false, KEY_ENTER}; return true;
    case PcKey::ESC: *out = {false, KEY_ESC}; return true;
    case PcKey::BACKSPACE: *out = {false, KEY_BACKSPACE}; return true;
    case PcKey::TAB:
      *out = mods.shift ? ConsoleKey{true, BACK_TAB} : ConsoleKey{false, KEY_TAB};
      return true;
    default: break;
  }
  const int k = static_cast<int>(key);
  if (k >= static_cast<int>(PcKey::F1) && k <= static_cast<int>(PcKey::F10)) {
    *out = {true, function_key_scan(k - static_cast<int>(PcKey::F1), mods)};
    return true;
  }
  for (const CursorKey& c : CURSOR_KEYS) {
    if (c.key != key) continue;
    *out = {true, mods.ctrl && c.with_ctrl ? c.with_ctrl : c.plain};
    return true;
  }
  // Ctrl with a letter gives the control characters 1..26; Alt with one is a
  // shortcut of the desktop.
  if (k >= static_cast<int>(PcKey::A) && k <= static_cast<int>(PcKey::Z) && mods.ctrl &&
      !mods.alt) {
    *out = {false, static_cast<uint8_t>(k - static_cast<int>(PcKey::A) + 1)};
    return true;
  }
  return false;
}

bool pc_is_function_key(uint8_t scan_code) {
  return (scan_code >= scan::F1 && scan_code <= scan::F10) ||
         (scan_code >= SHIFT_F1 && scan_code < ALT_F1 + 10);
}
