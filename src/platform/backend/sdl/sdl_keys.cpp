#include "platform/backend/sdl/sdl_keys.h"

#include <iterator>

#include "platform/backend.h"
#include "platform/console.h"

namespace {

struct KeyName {
  SDL_Keycode sym;
  PcKey key;
};

constexpr KeyName NAMED_KEYS[] = {
    {SDLK_RETURN, PcKey::ENTER},  {SDLK_KP_ENTER, PcKey::ENTER},
    {SDLK_ESCAPE, PcKey::ESC},    {SDLK_BACKSPACE, PcKey::BACKSPACE},
    {SDLK_TAB, PcKey::TAB},       {SDLK_F1, PcKey::F1},
    {SDLK_F2, PcKey::F2},         {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},         {SDLK_F5, PcKey::F5},
    {SDLK_F6, PcKey::F6},         {SDLK_F7, PcKey::F7},
    {SDLK_F8, PcKey::F8},         {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},       {SDLK_HOME, PcKey::HOME},
    {SDLK_UP, PcKey::UP},         {SDLK_PAGEUP, PcKey::PGUP},
    {SDLK_LEFT, PcKey::LEFT},     {SDLK_RIGHT, PcKey::RIGHT},
    {SDLK_END, PcKey::END},       {SDLK_DOWN, PcKey::DOWN},
    {SDLK_PAGEDOWN, PcKey::PGDN}, {SDLK_INSERT, PcKey::INS},
    {SDLK_DELETE, PcKey::DEL},
};

// The keypad's cursor keys while Num Lock is off (with it on they type digits).
constexpr KeyName KEYPAD_KEYS[] = {
    {SDLK_KP_7, PcKey::HOME},     {SDLK_KP_8, PcKey::UP},    {SDLK_KP_9, PcKey::PGUP},
    {SDLK_KP_4, PcKey::LEFT},     {SDLK_KP_6, PcKey::RIGHT}, {SDLK_KP_1, PcKey::END},
    {SDLK_KP_2, PcKey::DOWN},     {SDLK_KP_3, PcKey::PGDN},  {SDLK_KP_0, PcKey::INS},
    {SDLK_KP_PERIOD, PcKey::DEL},
};

bool find_key(const KeyName* table, size_t count, SDL_Keycode sym, PcKey* key) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].sym == sym) {
      *key = table[i].key;
      return true;
    }
  }
  return false;
}

// The PC key an SDL key stands for; false for one the PC keyboard has no
// code for.
bool pc_key_of(SDL_Keycode sym, uint16_t mod, PcKey* key) {
  if (find_key(NAMED_KEYS, std::size(NAMED_KEYS), sym, key)) return true;
  if (!(mod & KMOD_NUM) && find_key(KEYPAD_KEYS, std::size(KEYPAD_KEYS), sym, key)) return true;
  if (sym >= SDLK_a && sym <= SDLK_z) {
    *key = pc_letter(static_cast<char>(sym));
    return true;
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
  PcKey key;
  if (!pc_key_of(sym, mod, &key)) return false;
  const KeyModifiers mods = {.shift = (mod & KMOD_SHIFT) != 0,
                             .ctrl = (mod & KMOD_CTRL) != 0,
                             .alt = (mod & KMOD_ALT) != 0};
  return pc_key_to_console(key, mods, out);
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
