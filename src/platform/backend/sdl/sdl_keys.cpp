#include "platform/backend/sdl/sdl_keys.h"

#include <iterator>

#include "common/key_codes.h"
#include "platform/backend.h"
#include "platform/console.h"

namespace {

struct KeyScan {
  SDL_Keycode sym;
  uint8_t scan;
};

constexpr KeyScan EXTENDED_KEYS[] = {
    {SDLK_F1, scan::F1},       {SDLK_F2, scan::F2},      {SDLK_F3, scan::F3},
    {SDLK_F4, scan::F4},       {SDLK_F5, scan::F5},      {SDLK_F6, scan::F6},
    {SDLK_F7, scan::F7},       {SDLK_F8, scan::F8},      {SDLK_F9, scan::F9},
    {SDLK_F10, scan::F10},     {SDLK_HOME, scan::HOME},  {SDLK_UP, scan::UP},
    {SDLK_PAGEUP, scan::PGUP}, {SDLK_LEFT, scan::LEFT},  {SDLK_RIGHT, scan::RIGHT},
    {SDLK_END, scan::END},     {SDLK_DOWN, scan::DOWN},  {SDLK_PAGEDOWN, scan::PGDN},
    {SDLK_INSERT, scan::INS},  {SDLK_DELETE, scan::DEL},
};

// The keypad's cursor keys while Num Lock is off (with it on they type digits).
constexpr KeyScan KEYPAD_KEYS[] = {
    {SDLK_KP_7, scan::HOME},     {SDLK_KP_8, scan::UP},    {SDLK_KP_9, scan::PGUP},
    {SDLK_KP_4, scan::LEFT},     {SDLK_KP_6, scan::RIGHT}, {SDLK_KP_1, scan::END},
    {SDLK_KP_2, scan::DOWN},     {SDLK_KP_3, scan::PGDN},  {SDLK_KP_0, scan::INS},
    {SDLK_KP_PERIOD, scan::DEL},
};

bool find_scan(const KeyScan* table, size_t count, SDL_Keycode sym, uint8_t* scan_code) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].sym == sym) {
      *scan_code = table[i].scan;
      return true;
    }
  }
  return false;
}

// A held key repeats, but a command (save, help, sleep, ...) is asked for once
// however long its key is held: the function keys, with any modifier, and
// Ctrl+Home, the help viewer's twin of F1. Typing and moving keys repeat.
bool is_command_key(SDL_Keycode sym, uint16_t mod) {
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return true;
  return sym == SDLK_HOME && (mod & KMOD_CTRL) != 0;
}

// Decodes one UTF-8 sequence; returns the code point, or -1 for a broken one.
long next_code_point(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return -1;
  long cp = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if ((*p & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

}  // namespace

bool sdl_key_to_console(SDL_Keycode sym, uint16_t mod, ConsoleKey* out) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: *out = {false, KEY_ENTER}; return true;
    case SDLK_ESCAPE: *out = {false, KEY_ESC}; return true;
    case SDLK_BACKSPACE: *out = {false, KEY_BACKSPACE}; return true;
    case SDLK_TAB: *out = {false, KEY_TAB}; return true;
    default: break;
  }
  uint8_t scan_code = 0;
  if (find_scan(EXTENDED_KEYS, std::size(EXTENDED_KEYS), sym, &scan_code) ||
      (!(mod & KMOD_NUM) && find_scan(KEYPAD_KEYS, std::size(KEYPAD_KEYS), sym, &scan_code))) {
    if (ctrl && scan_code == scan::HOME) scan_code = scan::CTRL_HOME;
    *out = {true, scan_code};
    return true;
  }
  // Ctrl with a letter gives the control characters 1..26, as on the PC; text
  // input delivers nothing for them.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    *out = {false, static_cast<uint8_t>(sym - SDLK_a + 1)};
    return true;
  }
  return false;
}

void sdl_text_to_console(const char* utf8, uint16_t mod) {
  // Alt with a key is a shortcut of the desktop, not typing; AltGr still types.
  if (mod & KMOD_LALT) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    const long cp = next_code_point(p);
    if (cp >= 32 && cp <= 255 && cp != 127) console_push_char(static_cast<uint8_t>(cp));
  }
}

bool sdl_keyboard_event(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) {
    sdl_text_to_console(event.text.text, static_cast<uint16_t>(SDL_GetModState()));
    return true;
  }
  if (event.type != SDL_KEYDOWN) return false;
  if (event.key.repeat && is_command_key(event.key.keysym.sym, event.key.keysym.mod)) return true;
  ConsoleKey key;
  if (sdl_key_to_console(event.key.keysym.sym, event.key.keysym.mod, &key)) {
    if (key.extended) {
      console_push_extended(key.code);
    } else {
      console_push_char(key.code);
    }
  }
  return true;
}
