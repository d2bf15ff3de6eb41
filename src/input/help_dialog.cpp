// The modal help viewer: a panel over the main screen in which the pages of
// help.hlp are read and their references followed by name. The n-th reference
// of a page leads to the page whose path is this one's followed by "A" + n.
#include "input/help_dialog.h"

#include <cstdio>
#include <cstring>

#include "common/key_codes.h"
#include "common/screen.h"
#include "common/starting_state.h"
#include "help/help_file.h"
#include "help/help_layout.h"
#include "help/help_render.h"
#include "help/screen_stash.h"
#include "input/keyboard.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "ui/mouse.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

// The main screen's EXIT button is the first button looked at: it reaches
// into the panel's lower right corner.
constexpr int16_t FIRST_CLICK_SLOT = SLOT_EXIT_BUTTON;

constexpr int16_t REFUSED_HZ = 1000;
constexpr int16_t REFUSED_MS = 100;
constexpr char GENERAL_TOPIC[] = "!";
constexpr int PATH_SIZE = 20;  // 19 characters and a NUL

char entry_topic[PATH_SIZE];
char general_return_path[PATH_SIZE];
int16_t selected_hotspot = SLOT_FIRST_HOTSPOT;
// The reference last told to a reader who cannot see the highlight; none
// since the page came up.
int16_t told_hotspot = -1;

void copy_path(char* dst, const char* src) {
  size_t n = 0;
  while (src[n] != '\0' && n < PATH_SIZE - 1) {  // 19 characters and the NUL
    dst[n] = src[n];
    ++n;
  }
  dst[n] = '\0';
}

bool is_hotspot(int16_t slot) { return win_table[slot].kind == KIND_HOTSPOT; }

void refuse() { beep(REFUSED_HZ, REFUSED_MS); }

void show_topic(const char* path) {
  load_help_topic(path);
  redraw_help_text();
  told_hotspot = -1;
}

// Which reference Enter follows, for a reader who cannot see the highlight:
// told when a page comes up and whenever the selection moves; again when an
// arrow finds it at the page's first or last, so that the key is heard.
void tell_selection(bool again) {
  if (!is_hotspot(selected_hotspot) || (selected_hotspot == told_hotspot && !again)) return;
  told_hotspot = selected_hotspot;
  say_help_reference(static_cast<int16_t>(selected_hotspot - SLOT_FIRST_HOTSPOT));
}

void previous_reference() {
  highlight_window(selected_hotspot, 0);
  if (selected_hotspot > SLOT_FIRST_HOTSPOT) --selected_hotspot;
}

void next_reference() {
  highlight_window(selected_hotspot, 0);
  if (selected_hotspot < SLOT_LAST_HOTSPOT) ++selected_hotspot;
  // The selection stops on the page's last reference.
  if (!is_hotspot(selected_hotspot)) --selected_hotspot;
}

void follow_reference(char* path) {
  const size_t length = std::strlen(path);
  if (!is_hotspot(selected_hotspot)) {
    refuse();
  } else if (length >= HELP_NAME_MAX) {
    // A topic path holds at most 18 characters: no page lies deeper.
    refuse();
    highlight_window(selected_hotspot, 0);
  } else {
    path[length] = static_cast<char>('A' + (selected_hotspot - SLOT_FIRST_HOTSPOT));
    path[length + 1] = '\0';
    show_topic(path);
  }
  selected_hotspot = SLOT_FIRST_HOTSPOT;
}

void go_back(char* path) {
  const size_t length = std::strlen(path);
  if (length <= 1) {
    refuse();
    highlight_window(selected_hotspot, 0);
  } else {
    set_button_state_quick(win_table[SLOT_HELP_RETURN], SLOT_HELP_RETURN, 1);
    path[length - 1] = '\0';
    show_topic(path);
    set_button_state_quick(win_table[SLOT_HELP_RETURN], SLOT_HELP_RETURN, 0);
  }
  selected_hotspot = SLOT_FIRST_HOTSPOT;
}

void toggle_general(char* path) {
  if (std::strcmp(entry_topic, GENERAL_TOPIC) == 0) {
    refuse();
    return;
  }
  if (win_table[SLOT_HELP_GENERAL].state == 0) {
    set_button_state_quick(win_table[SLOT_HELP_GENERAL], SLOT_HELP_GENERAL, 1);
    copy_path(general_return_path, path);
    copy_path(path, GENERAL_TOPIC);
  } else {
    copy_path(path, general_return_path);
    set_button_state(SLOT_HELP_GENERAL, 0);
  }
  show_topic(path);
}

void leave(char* path) {
  set_button_state_quick(win_table[SLOT_HELP_EXIT], SLOT_HELP_EXIT, 1);
  set_button_state(SLOT_HELP_EXIT, 0);
  set_button_state(SLOT_HELP_GENERAL, 0);
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  mouse_set_range(1, 1, 460, 630);
  copy_path(path, entry_topic);
}

// The key that the pointer gives in this poll, or 0. Pointing at a
// reference selects it on the spot.
uint16_t pointer_key(int16_t px, int16_t py, bool left_pressed, bool right_pressed) {
  if (point_in_window(win_table[SLOT_HELP_TEXT], px, py)) {
    if (right_pressed) return KEY_ESC;
    if (left_pressed) return KEY_ENTER;
    // The last slot takes every reference from the eleventh on, so it is
    // reached with the arrow keys only.
    for (int16_t s = SLOT_FIRST_HOTSPOT; s < SLOT_LAST_HOTSPOT; ++s) {
      if (s == selected_hotspot || !is_hotspot(s) || !point_in_window(win_table[s], px, py))
        continue;
      highlight_window(selected_hotspot, 0);
      highlight_window(s, 1);
      selected_hotspot = s;
      tell_selection(false);
      break;
    }
    return 0;
  }
  if (!left_pressed) return 0;
  for (int16_t s = FIRST_CLICK_SLOT; s <= SLOT_HELP_PANEL; ++s) {
    if (win_table[s].kind == KIND_BUTTON && point_in_window(win_table[s], px, py))
      return win_table[s].key_code;
  }
  return 0;
}

}  // namespace

// Start-up asks for layout 2, the only one the dialog has.

void draw_help_dialog(int16_t slot) {
  mouse_hide();
  draw_window(win_table[slot], slot, 2);
  draw_window(win_table[slot - 1], static_cast<int16_t>(slot - 1), 0);
  draw_button(win_table[slot - 2], 10);
  draw_button(win_table[slot - 3], 0);
  draw_button(win_table[slot - 4], -2);
  mouse_show();
}

void help_dialog(char* path) {
  copy_path(entry_topic, path);
  const WindowRec& panel = win_table[SLOT_HELP_PANEL];
  screen_stash(STASH_SAVE, panel);
  draw_help_dialog(SLOT_HELP_PANEL);
  mouse_set_range(panel.y, panel.x, static_cast<int16_t>(panel.y + panel.height),
                  static_cast<int16_t>(panel.x + panel.width));
  selected_hotspot = SLOT_FIRST_HOTSPOT;
  show_topic(path);

  // Both buttons count as held on entry: the press that opened the dialog
  // does nothing here.
  int16_t left = -1, right = -1;
  int16_t px = 0, py = 0;
  bool arrow = false;
  for (;;) {
    highlight_window(selected_hotspot, 1);
    tell_selection(arrow);
    uint16_t key = 0;
    while (key == 0) {
      // The window's close button ends the program through the main screen's
      // own farewell, so the dialog makes way for it first.
      if (platform_quit_requested()) {
        leave(path);
        return;
      }
      poll_key(&key);
      const int16_t was_left = left, was_right = right, was_x = px, was_y = py;
      mouse_read(&py, &px, &left, &right);
      const uint16_t from_mouse =
          pointer_key(px, py, left != 0 && was_left == 0, right != 0 && was_right == 0);
      if (from_mouse != 0) key = from_mouse;
      const bool mouse_changed =
          left != was_left || right != was_right || px != was_x || py != was_y;
      if (key == 0 && !mouse_changed) platform_idle_wait();
    }
    arrow = key == KEY_UP || key == KEY_LEFT || key == KEY_RIGHT || key == KEY_DOWN;
    switch (key) {
      case KEY_UP:
      case KEY_LEFT: previous_reference(); break;
      case KEY_RIGHT:
      case KEY_DOWN: next_reference(); break;
      case KEY_ENTER:
      case KEY_SPACE: follow_reference(path); break;
      case KEY_ESC:
      case KEY_HELP_RETURN: go_back(path); break;
      case KEY_F1:
      case KEY_CTRL_HOME: toggle_general(path); break;
      case 'X':
      case 'x':
      case KEY_HELP_EXIT: leave(path); return;
      default: break;
    }
  }
}

void reset_help_dialog_state() {
  std::memset(entry_topic, 0, sizeof entry_topic);
  std::memset(general_return_path, 0, sizeof general_return_path);
  selected_hotspot = SLOT_FIRST_HOTSPOT;
  told_hotspot = -1;
}

namespace {
const StartingState help_dialog_start(reset_help_dialog_state);
}  // namespace
