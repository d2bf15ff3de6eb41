// The welcome: a field of stars in the conversation window, the greeting in
// red, stars twinkling one by one until a key is pressed, and the visitor's
// introduction in the system message window.
#include "shell/welcome.h"

#include "engine/speech.h"
#include "input/keyboard.h"
#include "platform/bgi.h"
#include "platform/dos_clock.h"
#include "platform/random.h"
#include "ui/text_output.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

// Both passes start from this seed, so the second visits the stars of the first.
constexpr unsigned STAR_SEED = 1958;
constexpr int STAR_COUNT = 400;

constexpr int16_t STAR_COLOUR = 7;
constexpr int16_t DARK = 0;
constexpr int16_t FLASH_COLOUR = 15;
// A pixel of this colour is never touched by the star field.
constexpr int16_t GUARD_COLOUR = 9;

constexpr unsigned TWINKLE_MS = 700;
constexpr int16_t FLASH_MS = 60;
constexpr int16_t OUT_MS = 1;

struct Star {
  int16_t x, y, coin;
};

// Three draws of the generator: a position inside the window's frame and a coin.
Star next_star(int32_t w, int32_t h) {
  const int32_t r1 = dos_rand();
  const int32_t r2 = dos_rand();
  const int32_t r3 = dos_rand();
  return Star{static_cast<int16_t>(r1 * (w - 2) / 32768 + 1),
              static_cast<int16_t>(r2 * (h - 2) / 32768 + 1), static_cast<int16_t>(r3 * 2 / 32768)};
}

void introduce(const char* shown, const char* spoken) {
  system_message(shown);
  speak(spoken);
}

}  // namespace

void welcome() {
  const WindowRec& window = win_table[SLOT_CONVERSATION];
  const int32_t w = window.width;
  const int32_t h = window.height;

  clear_window(window);
  set_text_viewport(window);
  dos_srand(STAR_SEED);
  for (int i = 0; i < STAR_COUNT; ++i) {
    const Star s = next_star(w, h);
    const int16_t colour = s.coin == 1 ? STAR_COLOUR : DARK;
    if (getpixel(s.x, s.y) != GUARD_COLOUR) putpixel(s.x, s.y, colour);
  }

  print_in_window(WELCOME_GREETING, window, PRINT_GREETING, 0, 5);
  speak(WELCOME_SPOKEN);
  press_any_key_prompt();

  // The stars twinkle until a key comes; the key only ends the twinkling.
  set_text_viewport(window);
  dos_srand(STAR_SEED);
  for (int i = 0; i < STAR_COUNT; ++i) {
    const Star s = next_star(w, h);
    const int16_t colour = s.coin == 1 ? DARK : STAR_COLOUR;
    if (getpixel(s.x, s.y) != GUARD_COLOUR) {
      if (colour == DARK) {
        sparkle(s.x, s.y, FLASH_COLOUR, GUARD_COLOUR, FLASH_MS);
        sparkle(s.x, s.y, DARK, GUARD_COLOUR, OUT_MS);
      }
      putpixel(s.x, s.y, colour);
      // A quit asked for meanwhile cuts the pause short (the platform's
      // pauses end on it); the poll below then takes the way out.
      delay(TWINKLE_MS);
    }
    uint16_t key = 0;
    poll_key(&key);
    if (key != 0) break;
  }

  system_message("");
  clear_window(window);
  for (const Introduction& line : INTRODUCTION) introduce(line.shown, line.spoken);
}

void press_any_key_prompt() {
  autosave_ticks = 0;
  system_message("Press any key to continue.");
  speak("press any key  to continue.");
}

void sparkle(int16_t x, int16_t y, int16_t colour, int16_t guard, int16_t ms) {
  const int16_t around[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (const auto& d : around) {
    const int nx = x + d[0];
    const int ny = y + d[1];
    if (getpixel(nx, ny) != static_cast<unsigned>(guard)) putpixel(nx, ny, colour);
  }
  putpixel(x, y, colour);
  delay(static_cast<unsigned>(ms));
}
