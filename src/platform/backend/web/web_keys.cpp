#include "platform/backend/web/web_keys.h"

#include <cstring>

#include "common/key_codes.h"
#include "platform/pc_keys.h"

namespace {

struct NamedKey {
  const char* name;
  PcKey key;
};

// The page names the keypad's cursor keys like the others while Num Lock is
// off, and gives their digits while it is on, so they need no table of their
// own. What each gives with Shift, Ctrl or Alt held is the PC keyboard's, as
// in the window. Tab and Shift+Tab are not here: no screen of the program
// has a use for them, and on the page they move between the picture and the
// controls around it.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", PcKey::ENTER}, {"Escape", PcKey::ESC},     {"Backspace", PcKey::BACKSPACE},
    {"F1", PcKey::F1},       {"F2", PcKey::F2},          {"F3", PcKey::F3},
    {"F4", PcKey::F4},       {"F5", PcKey::F5},          {"F6", PcKey::F6},
    {"F7", PcKey::F7},       {"F8", PcKey::F8},          {"F9", PcKey::F9},
    {"F10", PcKey::F10},     {"Home", PcKey::HOME},      {"ArrowUp", PcKey::UP},
    {"PageUp", PcKey::PGUP}, {"ArrowLeft", PcKey::LEFT}, {"ArrowRight", PcKey::RIGHT},
    {"End", PcKey::END},     {"ArrowDown", PcKey::DOWN}, {"PageDown", PcKey::PGDN},
    {"Insert", PcKey::INS},  {"Delete", PcKey::DEL},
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

// With Ctrl or Alt held, the program takes only Ctrl+Home (the help's
// general page) and the control characters it reads as Backspace, Tab and
// Enter; every other such combination is the browser's (Ctrl+F, Ctrl+L,
// Ctrl+R, Alt+Left), as nothing here would take it.
bool used_with_ctrl_or_alt(const WebKey& k) {
  if (k.kind == WebKey::EXTENDED) return k.code == scan::CTRL_HOME;
  return k.kind == WebKey::CHAR &&
         (k.code == KEY_BACKSPACE || k.code == KEY_TAB || k.code == KEY_ENTER);
}

WebKey left_unless_used(const WebKey& k, bool ctrl_or_alt) {
  return ctrl_or_alt && !used_with_ctrl_or_alt(k) ? WebKey{WebKey::NONE, 0} : k;
}

}  // namespace

WebKey web_key_to_console(const char* key, int mods) {
  if (!key) return {WebKey::NONE, 0};
  const bool ctrl = (mods & web_mod::CTRL) != 0;
  const bool alt = (mods & web_mod::ALT) != 0;
  const bool alt_graph = (mods & web_mod::ALT_GRAPH) != 0;
  for (const NamedKey& k : NAMED_KEYS) {
    if (std::strcmp(key, k.name) != 0) continue;
    const KeyModifiers held{(mods & web_mod::SHIFT) != 0, ctrl, alt && !alt_graph};
    ConsoleKey out{};
    if (!pc_key_to_console(k.key, held, &out)) return {WebKey::NONE, 0};
    return left_unless_used({out.extended ? WebKey::EXTENDED : WebKey::CHAR, out.code},
                            ctrl || held.alt);
  }
  const long cp = single_code_point(key);
  if (cp < 0) return {WebKey::NONE, 0};
  // Ctrl with a letter gives the control characters 1..26, as on the PC.
  if (ctrl && !alt && !alt_graph) {
    if (cp >= 'a' && cp <= 'z')
      return left_unless_used({WebKey::CHAR, static_cast<uint8_t>(cp - 'a' + 1)}, true);
    if (cp >= 'A' && cp <= 'Z')
      return left_unless_used({WebKey::CHAR, static_cast<uint8_t>(cp - 'A' + 1)}, true);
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
  return pc_is_function_key(key.code) || key.code == scan::CTRL_HOME;
}
