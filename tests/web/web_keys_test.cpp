// The page's keys become the console codes the window gives for the same keys.
#include "platform/backend/web/web_keys.h"

#include <gtest/gtest.h>

#include "common/key_codes.h"

namespace {

struct Case {
  const char* key;
  int mods;
  WebKey::Kind kind;
  uint8_t code;
};

using namespace web_mod;

constexpr Case kCases[] = {
    // The control keys, whatever else is held.
    {"Enter", 0, WebKey::CHAR, KEY_ENTER},
    {"Escape", 0, WebKey::CHAR, KEY_ESC},
    {"Backspace", SHIFT, WebKey::CHAR, KEY_BACKSPACE},
    // Function and cursor keys as 0 then the BIOS scan code.
    {"F1", 0, WebKey::EXTENDED, scan::F1},
    {"F7", 0, WebKey::EXTENDED, scan::F7},
    {"F10", 0, WebKey::EXTENDED, scan::F10},
    {"ArrowUp", 0, WebKey::EXTENDED, scan::UP},
    {"ArrowLeft", 0, WebKey::EXTENDED, scan::LEFT},
    {"PageDown", 0, WebKey::EXTENDED, scan::PGDN},
    {"Delete", 0, WebKey::EXTENDED, scan::DEL},
    {"Home", 0, WebKey::EXTENDED, scan::HOME},
    {"Home", CTRL, WebKey::EXTENDED, scan::CTRL_HOME},
    // With Shift the function keys give the PC's own codes.
    {"F7", SHIFT, WebKey::EXTENDED, 0x5A},
    // Typing: ASCII and the rest of Latin-1, also with AltGr.
    {"a", 0, WebKey::CHAR, 'a'},
    {"Q", SHIFT, WebKey::CHAR, 'Q'},
    {" ", 0, WebKey::CHAR, ' '},
    {"~", SHIFT, WebKey::CHAR, '~'},
    {"\xC3\xA9", 0, WebKey::CHAR, 0xE9},               // é
    {"\xC3\xBF", 0, WebKey::CHAR, 0xFF},               // ÿ, the last of Latin-1
    {"@", CTRL | ALT | ALT_GRAPH, WebKey::CHAR, '@'},  // AltGr as some systems report it
    // Ctrl with a letter: the control characters the program reads.
    {"h", CTRL, WebKey::CHAR, KEY_BACKSPACE},
    {"M", CTRL | SHIFT, WebKey::CHAR, KEY_ENTER},
    {"i", CTRL, WebKey::CHAR, KEY_TAB},
    // Tab and Shift+Tab move the page's focus, with or without Ctrl.
    {"Tab", 0, WebKey::NONE, 0},
    {"Tab", SHIFT, WebKey::NONE, 0},
    {"Tab", CTRL, WebKey::NONE, 0},
    // Ctrl and Alt combinations the program has no use for are the browser's.
    {"f", CTRL, WebKey::NONE, 0},
    {"l", CTRL, WebKey::NONE, 0},
    {"r", CTRL, WebKey::NONE, 0},
    {"Z", CTRL | SHIFT, WebKey::NONE, 0},
    {"ArrowLeft", ALT, WebKey::NONE, 0},
    {"ArrowLeft", CTRL, WebKey::NONE, 0},
    {"F1", CTRL, WebKey::NONE, 0},
    {"F3", ALT, WebKey::NONE, 0},
    {"F10", CTRL | ALT, WebKey::NONE, 0},
    {"PageUp", CTRL, WebKey::NONE, 0},
    // Left to the browser: shortcuts, characters beyond Latin-1, keys of no use.
    {"a", ALT, WebKey::NONE, 0},
    {"c", META, WebKey::NONE, 0},
    {"1", CTRL, WebKey::NONE, 0},
    {"\xE2\x82\xAC", 0, WebKey::NONE, 0},  // €
    {"F11", 0, WebKey::NONE, 0},
    {"F12", 0, WebKey::NONE, 0},
    {"Shift", SHIFT, WebKey::NONE, 0},
    {"Dead", 0, WebKey::NONE, 0},
    {"Unidentified", 0, WebKey::NONE, 0},
    {"", 0, WebKey::NONE, 0},
    {"\x7F", 0, WebKey::NONE, 0},
    {"\xC3", 0, WebKey::NONE, 0},  // a broken sequence
};

TEST(WebKeys, PageKeysGiveTheConsoleCodesOfTheWindow) {
  for (const Case& c : kCases) {
    const WebKey k = web_key_to_console(c.key, c.mods);
    EXPECT_EQ(k.kind, c.kind) << "key [" << c.key << "] mods " << c.mods;
    if (c.kind != WebKey::NONE) {
      EXPECT_EQ(k.code, c.code) << "key [" << c.key << "]";
    }
  }
}

TEST(WebKeys, OnlyCommandKeysAreAskedForOnceWhenHeld) {
  struct Held {
    const char* key;
    int mods;
    bool command;
  };
  const Held held[] = {
      {"F1", 0, true},      {"F7", 0, true},      {"F10", 0, true},        {"F5", SHIFT, true},
      {"F2", SHIFT, true},  {"Home", CTRL, true}, {"Home", 0, false},      {"ArrowUp", 0, false},
      {"Delete", 0, false}, {"Enter", 0, false},  {"Backspace", 0, false}, {"a", 0, false},
      {"a", CTRL, false},
  };
  for (const Held& h : held) {
    EXPECT_EQ(web_is_command_key(web_key_to_console(h.key, h.mods)), h.command)
        << "key [" << h.key << "] mods " << h.mods;
  }
}

}  // namespace
