#include "platform/backend/web/web_keys.h"

#include <cstring>
#include <iterator>

#include "common/key_codes.h"

namespace {

struct NamedScan {
  const char* name;
  uint8_t scan;
};

// The page names the keypad's cursor keys like the others while Num Lock is
// off, and gives their digits while it is on, so they need no table of their own.
constexpr NamedScan kExtendedKeys[] = {
    {"F1", scan::F1},       {"F2", scan::F2},          {"F3", scan::F3},
    {"F4", scan::F4},       {"F5", scan::F5},          {"F6", scan::F6},
    {"F7", scan::F7},       {"F8", scan::F8},          {"F9", scan::F9},
    {"F10", scan::F10},     {"Home", scan::HOME},      {"ArrowUp", scan::UP},
    {"PageUp", scan::PGUP}, {"ArrowLeft", scan::LEFT}, {"ArrowRight", scan::RIGHT},
    {"End", scan::END},     {"ArrowDown", scan::DOWN}, {"PageDown", scan::PGDN},
    {"Insert", scan::INS},  {"Delete", scan::DEL},
};

struct NamedChar {
  const char* name;
  uint8_t code;
};

constexpr NamedChar kControlKeys[] = {
    {"Enter", KEY_ENTER},
    {"Escape", KEY_ESC},
    {"Backspace", KEY_BACKSPACE},
    {"Tab", KEY_TAB},
};

// The one code point of a key name that is a single character, else -1.
long single_code_point(const char* key) {
  const auto* p = reinterpret_cast<const unsigned char*>(key);
  const unsigned char lead = *p++;
  if (lead == 0) return -1;
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return -1;
  long cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if ((*p & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return *p == 0 ? cp : -1;
}

}  // namespace

WebKey web_key_to_console(const char* key, int mods) {
  if (!key) return {WebKey::NONE, 0};
  const bool ctrl = (mods & web_mod::CTRL) != 0;
  const bool alt = (mods & web_mod::ALT) != 0;
  const bool alt_graph = (mods & web_mod::ALT_GRAPH) != 0;
  for (const NamedChar& k : kControlKeys) {
    if (std::strcmp(key, k.name) == 0) return {WebKey::CHAR, k.code};
  }
  for (const NamedScan& k : kExtendedKeys) {
    if (std::strcmp(key, k.name) != 0) continue;
    uint8_t code = k.scan;
    if (ctrl && code == scan::HOME) code = scan::CTRL_HOME;
    return {WebKey::EXTENDED, code};
  }
  const long cp = single_code_point(key);
  if (cp < 0) return {WebKey::NONE, 0};
  // Ctrl with a letter gives the control characters 1..26, as on the PC.
  if (ctrl && !alt && !alt_graph) {
    if (cp >= 'a' && cp <= 'z') return {WebKey::CHAR, static_cast<uint8_t>(cp - 'a' + 1)};
    if (cp >= 'A' && cp <= 'Z') return {WebKey::CHAR, static_cast<uint8_t>(cp - 'A' + 1)};
    return {WebKey::NONE, 0};
  }
  // Alt with a key is a shortcut of the browser or the desktop, not typing;
  // AltGr still types.
  if ((alt || (mods & web_mod::META)) && !alt_graph) return {WebKey::NONE, 0};
  if (cp >= 32 && cp <= 255 && cp != 127) return {WebKey::CHAR, static_cast<uint8_t>(cp)};
  return {WebKey::NONE, 0};
}

bool web_is_command_key(const WebKey& key) {
  if (key.kind != WebKey::EXTENDED) return false;
  return (key.code >= scan::F1 && key.code <= scan::F10) || key.code == scan::CTRL_HOME;
}
