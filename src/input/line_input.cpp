// The line editor of the main screen. The command keys are served while it
// waits: help, save, speaker, sleep and exit work in the middle of any input.
#include "input/line_input.h"

#include <cstring>

#include "common/key_codes.h"
#include "common/starting_state.h"
#include "common/strings.h"
#include "input/keyboard.h"
#include "platform/bgi.h"
#include "platform/platform.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

int16_t left_down{}, right_down{}, left_was_up{};

namespace {

// The help-line box: translations are taken exactly as typed.
constexpr int16_t FIRST_HIT_SLOT = 1;
constexpr int16_t LAST_HIT_SLOT = 30;

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Letters and the few signs a question or a dictionary word may hold, and the
// editing keys.
bool accepted_in_line(uint8_t c) {
  if (is_letter(c)) return true;
  switch (c) {
    case KEY_BACKSPACE:
    case KEY_ENTER:
    case KEY_ESC:
    case ' ':
    case '\'':
    case ',':
    case '/':
    case '\\': return true;
    default: return false;
  }
}

bool hands_to_caller(uint16_t key) { return key == KEY_F2 || key == KEY_F6; }

void nothing() {}
void no_command(uint16_t) {}

}  // namespace

void (*on_command_key)(uint16_t key) = no_command;
void (*on_title_bar)() = nothing;
void (*on_farewell_box)() = nothing;

uint8_t line_input_step(char* text, uint16_t* key, int16_t window) {
  const WindowRec rec = win_table[window];
  clear_window(rec);
  setcolor(2);
  int16_t width = draw_text(rec.text_x, rec.text_y, text);
  setcolor(7);
  draw_text(static_cast<int16_t>(rec.text_x + width), rec.text_y, "_");

  uint8_t c = wait_key(key);
  return line_input_key(text, c, *key, window);
}

uint8_t line_input_key(char* text, uint8_t c, uint16_t key, int16_t window) {
  if (window != SLOT_HELP_LINE) {
    if (!accepted_in_line(c)) return 0;
    c = apply_vowel_rule(c);
  }
  if (hands_to_caller(key)) return 0;

  size_t length = std::strlen(text);
  if (c >= 32 && c <= 127) {
    text[length] = static_cast<char>(c);
    text[length + 1] = '\0';
  }
  if (c == KEY_BACKSPACE && length > 0) text[length - 1] = '\0';
  return c;
}

void type_character(char* text, uint8_t c, size_t limit, int16_t window) {
  if (std::strlen(text) > limit) text[limit] = '\0';
  // A line of text holds no editing keys.
  if (c == KEY_BACKSPACE || c == KEY_ENTER || c == KEY_ESC) return;
  line_input_key(text, c, c, window);
}

uint8_t wait_key(uint16_t* key) {
  for (;;) {
    uint8_t c = poll_key(key);
    if (c == 0 && *key == 0) c = mouse_hit_test(key);
    on_command_key(*key);
    if (c != 0) return c;
    if (hands_to_caller(*key)) return 0;
    // Nothing came from the keyboard or the mouse: let the process rest a
    // moment instead of spinning. A held button is still seen on the next poll.
    if (*key == 0) platform_idle_wait();
  }
}

uint8_t mouse_hit_test(uint16_t* key) {
  *key = 0;
  left_was_up = left_down == 0 ? 1 : 0;
  int16_t py = 0, px = 0;
  mouse_read(&py, &px, &left_down, &right_down);
  if (!left_down && !right_down) return 0;

  for (int16_t slot = FIRST_HIT_SLOT; slot <= LAST_HIT_SLOT; ++slot) {
    // The record as it stands now: the replayed welcome or a cleared window
    // may come between two slots.
    const WindowRec rec = win_table[slot];
    if (!point_in_window(rec, px, py)) continue;
    if (left_down) {
      // Buttons react to the press only, not to a button held or slid onto.
      if (left_was_up == 1 && rec.kind == KIND_BUTTON) *key = rec.key_code;
      if (slot == SLOT_TITLE_BAR) on_title_bar();
      if (slot == SLOT_FAREWELL_BOX) on_farewell_box();
    }
    if (right_down) {
      if (slot == SLOT_CONVERSATION) {
        clear_window(win_table[SLOT_CONVERSATION]);
        continue;
      }
      *key = KEY_ESC;
      return KEY_ESC;
    }
  }
  return 0;
}

void reset_line_input_state() { left_down = right_down = left_was_up = 0; }

namespace {
const StartingState line_input_start(reset_line_input_state);
}  // namespace
