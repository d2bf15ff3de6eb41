/*
 * Fills the help viewer's five window-table records: a panel set in by fixed margins, a text area
 * inside it and a row of three buttons along its bottom. Nothing is drawn here. The panel is
 * filled first, because the text area starts as a copy of it and the row of buttons is placed from
 * its left edge, each further button from the one before.
 */
#include "help/help_layout.h"

#include <cstdio>

#include "common/key_codes.h"
#include "common/screen.h"
#include "ui/window_table.h"

namespace {

// The panel keeps 116 pixels to the left and right of the screen's edge and
// 88 above and below.
constexpr int16_t SIDE_MARGIN = 116;
constexpr int16_t TOP_MARGIN = 88;

WindowRec help_button(int16_t x, int16_t width, const char* caption, const char* label,
                      uint16_t key, int16_t text_x) {
  WindowRec b{};
  b.x = x;
  // The sum in front of the 40 is the panel's bottom edge, so a button 27 high leaves 13 pixels
  // free below it.
  b.y = TOP_MARGIN + (SCREEN_H - 2 * TOP_MARGIN) - 40;
  b.width = width;
  b.height = 27;
  b.fill_color = 8;
  b.kind = KIND_BUTTON;
  b.text_style = 4;
  std::snprintf(b.caption, sizeof b.caption, "%s", caption);
  std::snprintf(b.hotkey_label, sizeof b.hotkey_label, "%s", label);
  b.key_code = key;
  b.text_x = text_x;
  return b;
}

}  // namespace

void layout_help_dialog(int16_t /*layout*/) {
  WindowRec& panel = win_table[SLOT_HELP_PANEL];
  panel = WindowRec{};
  panel.x = SIDE_MARGIN;
  panel.y = TOP_MARGIN;
  panel.width = SCREEN_W - 2 * SIDE_MARGIN;
  panel.height = SCREEN_H - 2 * TOP_MARGIN;
  panel.fill_color = 8;
  panel.frame_color = 7;
  panel.kind = KIND_PANEL;
  panel.text_style = 3;
  panel.margin = 4;

  WindowRec& area = win_table[SLOT_HELP_TEXT];
  // Copied once the panel is complete: the fill colour and the margin of 4, which hot spots add to
  // their position, carry over.
  area = panel;
  area.x = static_cast<int16_t>(panel.x + 10);
  area.y = static_cast<int16_t>(panel.y + 10);
  area.width = static_cast<int16_t>(panel.width - 20);
  // 10 pixels stay free above and 55 below, which ends the area 15 pixels above the buttons.
  area.height = static_cast<int16_t>(panel.height - 65);
  area.frame_color = 8;
  area.kind = KIND_TEXT_AREA;
  area.text_style = 1;

  const int16_t return_x = static_cast<int16_t>(panel.x + 12);
  win_table[SLOT_HELP_RETURN] = help_button(return_x, 100, "Return", "Esc", KEY_HELP_RETURN, 12);
  const int16_t general_x = static_cast<int16_t>(return_x + 100 + 48);
  win_table[SLOT_HELP_GENERAL] = help_button(general_x, 100, "General", "F1", KEY_F1, 12);
  // With the panel at 116, the buttons start at 128, 276 and 416.
  const int16_t exit_x = static_cast<int16_t>(general_x + 100 + 40);
  win_table[SLOT_HELP_EXIT] = help_button(exit_x, 55, "Exit", "X ", KEY_HELP_EXIT, 5);
}
