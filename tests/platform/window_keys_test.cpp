// A key held down in the window: typing and moving keys repeat, a command
// key acts once, however long it is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backend/sdl/sdl_keys.h"
#include "platform/console.h"

namespace {

SDL_Event key_down(SDL_Keycode sym, uint16_t mod, bool repeat) {
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

// Empties the console queue, so a second call sees only what came after the first. Zero is a valid
// byte, and only a negative result ends the loop.
std::vector<int> console_bytes() {
  std::vector<int> bytes;
  for (int c = dos_direct_console_input(); c >= 0; c = dos_direct_console_input()) {
    bytes.push_back(c);
  }
  return bytes;
}

TEST(HeldKey, CommandKeysActOnceTypingKeysRepeat) {
  // The modifier counts as well as the key: Home repeats but Ctrl+Home acts once, while Ctrl+A
  // still repeats.
  const struct {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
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
    // Reading the first press here leaves the queue empty, so what is read after the loop comes
    // from the repeats alone.
    const std::vector<int> press = console_bytes();
    // Without this check a repeating key that gave no code would pass, as three copies of nothing
    // equal an empty queue.
    ASSERT_FALSE(press.empty()) << c.name << " gives a code when pressed";
    for (int i = 0; i < 3; ++i) {
      // A held command key's repeat is still reported as handled, even though it adds nothing to
      // the console.
      EXPECT_TRUE(sdl_keyboard_event(key_down(c.sym, c.mod, true))) << c.name;
    }
    // Stays empty for a command key; otherwise it holds the first press's bytes three times over,
    // however many bytes one press gives.
    std::vector<int> expected;
    if (c.repeats) {
      for (int i = 0; i < 3; ++i) expected.insert(expected.end(), press.begin(), press.end());
    }
    EXPECT_EQ(console_bytes(), expected) << c.name << " held";
  }
}

}  // namespace
