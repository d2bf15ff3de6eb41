// Help pages drawn from help_lines: colour codes, shadowed text, tabs and the
// reference boxes that become the page's hot spots.
#include "help/help_render.h"

#include <cstring>
#include <string>

#include "common/strings.h"
#include "help/help_file.h"
#include "help/hotspots.h"
#include "platform/bgi.h"
#include "platform/shown_text.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

namespace {

constexpr int16_t TITLE_STYLE = 4;  // the first line of every page

// Width in character cells of the reference box a code opens, or 0.
int16_t box_cells(unsigned char code) {
  switch (code) {
    case HELP_BOX_20: return 20;
    case HELP_BOX_8: return 8;
    case HELP_BOX_5: return 5;
    case HELP_BOX_3: return 3;
    default: return 0;
  }
}

// The colour a code sets, or -1; each also ends shadowed text.
int colour_of(unsigned char code) {
  switch (code) {
    case HELP_BLUE: return 1;
    case HELP_BLACK: return 0;
    case HELP_WHITE: return 15;
    case HELP_GREY: return 7;
    case HELP_LIGHT_GREEN: return 10;
    case HELP_GREEN: return 2;
    default: return -1;
  }
}

// Draws line i; text, when given, gets the characters drawn, a blank for a
// tab, so that the page can be read as words too.
void draw_line(int16_t i, std::string* words) {
  if (i < 0 || i >= HELP_LINES) return;
  mouse_hide();
  set_text_style(i == 0 ? TITLE_STYLE : win_table[SLOT_HELP_TEXT].text_style);
  const int16_t h = static_cast<int16_t>(textheight("H"));
  const int16_t y = static_cast<int16_t>(i * (h + 4));
  int16_t x = 0;

  char text[102];
  trimmed_copy(text, help_lines[i]);
  size_t n = std::strlen(text);
  if (n > HELP_LINE_MAX) n = HELP_LINE_MAX;

  // Colour and shadow start afresh on every line.
  setcolor(0);
  bool shadowed = false;
  for (size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c == HELP_TAB) {
      x = static_cast<int16_t>(x + textwidth("    "));
      if (words) *words += ' ';
    } else if (c == '\r') {
      // a stray CR draws nothing
    } else if (const int16_t cells = box_cells(c)) {
      int16_t right, bottom;
      inset_char_box(x, y, &right, &bottom, cells);
      const int16_t w = static_cast<int16_t>(cells * textwidth(" "));
      const int16_t box_h = static_cast<int16_t>(textheight("H") + 3);
      add_help_hotspot(static_cast<int16_t>(x + w), static_cast<int16_t>(y + box_h), w, box_h);
    } else if (c == HELP_SHADOW) {
      shadowed = true;
    } else if (const int colour = colour_of(c); colour >= 0) {
      setcolor(colour);
      shadowed = false;
    } else {
      const char one[2] = {static_cast<char>(c), '\0'};
      const int16_t advance = shadowed ? shadow_text(x, y, one) : draw_text(x, y, one);
      x = static_cast<int16_t>(x + advance);
      if (words) *words += static_cast<char>(c);
    }
  }
  setcolor(0);
  mouse_show();
}

}  // namespace

void draw_help_line(int16_t i) { draw_line(i, nullptr); }

void redraw_help_text() {
  reset_help_hotspots();
  clear_window(win_table[SLOT_HELP_TEXT]);
  std::string page;
  for (int16_t i = 0; i < HELP_LINES; ++i) {
    std::string line;
    draw_line(i, &line);
    const size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) continue;
    if (!page.empty()) page += '\n';
    page.append(line, 0, end + 1);
  }
  show_as_text(ShownText::HELP_PAGE, page.c_str());
}
