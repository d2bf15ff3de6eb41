// Keys of the window as the DOS console delivers them: every row of the
// console codes, with the modifiers that change them; a key held down, where
// typing and moving keys repeat and a command key acts once.
#include "platform/backend/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"

namespace {

// Each row goes straight through sdl_key_to_console, without the console queue, so the flag and
// the code are checked as a pair. The pair matters because codes overlap: 0x47 with extended set
// is Home, while the same number as a plain character is the letter G.
TEST(SdlKeys, KeyPressesBecomeTheirConsoleCodes) {
  const struct {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    bool extended;
    // For Ctrl with a letter this is the letter's place in the alphabet, so Ctrl+M gives 13, the
    // same as Enter.
    uint8_t code;
  } rows[] = {
      {"Enter", SDLK_RETURN, 0, false, 13},
      {"keypad Enter", SDLK_KP_ENTER, 0, false, 13},
      {"Esc", SDLK_ESCAPE, 0, false, 27},
      {"Backspace", SDLK_BACKSPACE, 0, false, 8},
      {"Tab", SDLK_TAB, 0, false, 9},
      {"F1", SDLK_F1, 0, true, 0x3B},
      {"F2", SDLK_F2, 0, true, 0x3C},
      {"F3", SDLK_F3, 0, true, 0x3D},
      {"F4", SDLK_F4, 0, true, 0x3E},
      {"F5", SDLK_F5, 0, true, 0x3F},
      {"F6", SDLK_F6, 0, true, 0x40},
      {"F7", SDLK_F7, 0, true, 0x41},
      {"F8", SDLK_F8, 0, true, 0x42},
      {"F9", SDLK_F9, 0, true, 0x43},
      {"F10", SDLK_F10, 0, true, 0x44},
      {"Home", SDLK_HOME, 0, true, 0x47},
      {"Up", SDLK_UP, 0, true, 0x48},
      {"PgUp", SDLK_PAGEUP, 0, true, 0x49},
      {"Left", SDLK_LEFT, 0, true, 0x4B},
      {"Right", SDLK_RIGHT, 0, true, 0x4D},
      {"End", SDLK_END, 0, true, 0x4F},
      {"Down", SDLK_DOWN, 0, true, 0x50},
      {"PgDn", SDLK_PAGEDOWN, 0, true, 0x51},
      {"Ins", SDLK_INSERT, 0, true, 0x52},
      {"Del", SDLK_DELETE, 0, true, 0x53},
      {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, true, 0x77},
      {"right Ctrl+Home", SDLK_HOME, KMOD_RCTRL, true, 0x77},
      {"keypad 7 without Num Lock", SDLK_KP_7, 0, true, 0x47},
      {"keypad 8 without Num Lock", SDLK_KP_8, 0, true, 0x48},
      {"keypad 3 without Num Lock", SDLK_KP_3, 0, true, 0x51},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, 0, true, 0x53},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, false, 1},
      {"Ctrl+M", SDLK_m, KMOD_RCTRL, false, 13},
      {"Ctrl+Z", SDLK_z, KMOD_LCTRL, false, 26},
  };
  for (const auto& row : rows) {
    // Seeded with the opposite flag and a code no row expects, so a conversion that returns true
    // without filling in both fields fails.
    ConsoleKey key = {!row.extended, 0xFF};
    ASSERT_TRUE(sdl_key_to_console(row.sym, row.mod, &key)) << row.name;
    EXPECT_EQ(key.extended, row.extended) << row.name;
    EXPECT_EQ(key.code, row.code) << row.name;
  }
}

// A false result leaves the key to the text path. Ctrl and Alt held together must be refused here,
// or typing with AltGr would also send the control code that Ctrl+A gives.
TEST(SdlKeys, KeysThatArriveAsTextOrHaveNoCodeGiveNone) {
  const struct {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
  } rows[] = {
      {"a", SDLK_a, 0},
      {"Shift+a", SDLK_a, KMOD_LSHIFT},
      {"Ctrl+Alt+a (AltGr)", SDLK_a, KMOD_LCTRL | KMOD_RALT},
      {"keypad 7 with Num Lock", SDLK_KP_7, KMOD_NUM},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT},
      {"F11", SDLK_F11, 0},
  };
  for (const auto& row : rows) {
    ConsoleKey key = {false, 0};
    EXPECT_FALSE(sdl_key_to_console(row.sym, row.mod, &key)) << row.name;
  }
}

// What the console holds, oldest first.
std::vector<int> queued() {
  std::vector<int> codes;
  // Each read takes one value off the console, and a negative result means it is empty. Zero
  // counts as a value, so the test is >= 0.
  for (int c; (c = dos_direct_console_input()) >= 0;) codes.push_back(c);
  return codes;
}

TEST(SdlKeys, TextBecomesLatinOneCharactersAndTheRestIsDropped) {
  const struct {
    const char* name;
    // Two literals are split before the b because a hex escape takes in every hex digit that
    // follows it. The bytes C3 A9 decode to (3 << 6) | 0x29 = 0xE9, which fits one Latin-1
    // character; E2 82 AC decodes to 0x20AC, which does not.
    std::string utf8;
    uint16_t mod;
    std::vector<int> want;
  } rows[] = {
      {"plain", "Hi!", 0, {'H', 'i', '!'}},
      {"Latin-1", "\xC3\xA9\xC3\xBF", 0, {0xE9, 0xFF}},
      {"beyond Latin-1",
       "a\xE2\x82\xAC"
       "b",
       0,
       {'a', 'b'}},
      {"broken UTF-8: only the broken lead is dropped",
       "a\xC3"
       "b",
       0,
       {'a', 'b'}},
      {"left Alt: a shortcut", "x", KMOD_LALT, {}},
      {"AltGr still types", "@", KMOD_RALT, {'@'}},
      {"control and delete", "\x7F", 0, {}},
  };
  for (const auto& row : rows) {
    // Rows that expect nothing would otherwise see characters left by an earlier row.
    console_reset();
    sdl_text_to_console(row.utf8.c_str(), row.mod);
    EXPECT_EQ(queued(), row.want) << row.name;
  }
}

// A key held down in the window: typing and moving keys repeat, a command
// key acts once, however long it is held.

SDL_Event key_down(SDL_Keycode sym, uint16_t mod, bool repeat) {
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  // SDL marks the first press with 0 and the presses it generates while the key is held with 1.
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

TEST(SdlKeys, CommandKeysActOnceTypingKeysRepeat) {
  const struct {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    // The modifier counts as well as the key: Home repeats, Ctrl+Home does not.
    bool repeats;
  } cases[] = {
      {"F1", SDLK_F1, KMOD_NONE, false},
      {"F3", SDLK_F3, KMOD_NONE, false},
      {"F7", SDLK_F7, KMOD_NONE, false},
      {"F10", SDLK_F10, KMOD_NONE, false},
      {"Shift+F3", SDLK_F3, KMOD_LSHIFT, false},
      {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, false},
      {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, false},
      {"Home", SDLK_HOME, KMOD_NONE, true},
      {"Left", SDLK_LEFT, KMOD_NONE, true},
      {"Down", SDLK_DOWN, KMOD_NONE, true},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, true},
      {"Enter", SDLK_RETURN, KMOD_NONE, true},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, true},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, true},
  };
  for (const auto& c : cases) {
    console_reset();
    ASSERT_TRUE(sdl_keyboard_event(key_down(c.sym, c.mod, false))) << c.name;
    // Draining here records what one press gives, however many values that is, and leaves the
    // queue empty so that only the repeats are counted below.
    const std::vector<int> press = queued();
    ASSERT_FALSE(press.empty()) << c.name << " gives a code when pressed";
    for (int i = 0; i < 3; ++i) {
      // A repeat is reported as handled even when it queues nothing.
      EXPECT_TRUE(sdl_keyboard_event(key_down(c.sym, c.mod, true))) << c.name;
    }
    // Stays empty for a command key; otherwise it is the first press's values three times over, in
    // order.
    std::vector<int> expected;
    if (c.repeats) {
      for (int i = 0; i < 3; ++i) expected.insert(expected.end(), press.begin(), press.end());
    }
    EXPECT_EQ(queued(), expected) << c.name << " held";
  }
}

}  // namespace
