// Help pages drawn from help_lines: colour codes, shadowed text, tabs and the
// reference boxes that become the page's hot spots.
#include "help/help_render.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/starting_state.h"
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

// The references the keys reach: one hot-spot slot each, the last slot
// standing for the eleventh.
constexpr int REACHED_REFERENCES = SLOT_LAST_HOTSPOT - SLOT_FIRST_HOTSPOT + 1;

// A reference's words as the page's text holds them, and where: the line of
// the text (-1 when its line was left out as blank) and the column its
// words start at.
struct ReferenceWords {
  int16_t line;
  int16_t column;
  char words[HELP_LINE_MAX + 1];
};

// What the last redraw found: the references in the page's order, and how
// many boxes the page drew in all.
ReferenceWords references[REACHED_REFERENCES];
int16_t reference_count = 0;

// The reference whose box is open on the line being drawn: what it holds is
// what is drawn inside the box.
struct OpenBox {
  int index = -1;
  int16_t right = 0;  // the pen position where the box ends
  std::string words;
  size_t first = 0;  // where the box's text starts in the line's text
};

void close_box(OpenBox& box, int16_t line) {
  if (box.index < 0 || box.index >= REACHED_REFERENCES) {
    box.index = -1;
    return;
  }
  ReferenceWords& r = references[box.index];
  const size_t start = box.words.find_first_not_of(' ');
  const size_t end = box.words.find_last_not_of(' ');
  const std::string words =
      start == std::string::npos ? "" : box.words.substr(start, end - start + 1);
  std::snprintf(r.words, sizeof r.words, "%s", words.c_str());
  r.line = line;
  r.column = static_cast<int16_t>(box.first + (start == std::string::npos ? 0 : start));
  box.index = -1;
}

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
// tab, so that the page can be read as words too, and the references drawn
// on it are noted as the page's text line `line`.
void draw_line(int16_t i, std::string* words, int16_t line = -1) {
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
  OpenBox box;
  // Text drawn from the pen position x belongs to the open box while it
  // starts inside it.
  const auto written = [&](char c) {
    if (!words) return;
    if (box.index >= 0 && x >= box.right) close_box(box, line);
    if (box.index >= 0) box.words += c;
    *words += c;
  };
  for (size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c == HELP_TAB) {
      written(' ');
      x = static_cast<int16_t>(x + textwidth("    "));
    } else if (c == '\r') {
      // a stray CR draws nothing
    } else if (const int16_t cells = box_cells(c)) {
      int16_t right, bottom;
      inset_char_box(x, y, &right, &bottom, cells);
      const int16_t w = static_cast<int16_t>(cells * textwidth(" "));
      const int16_t box_h = static_cast<int16_t>(textheight("H") + 3);
      add_help_hotspot(static_cast<int16_t>(x + w), static_cast<int16_t>(y + box_h), w, box_h);
      if (words) {
        close_box(box, line);
        box.index = reference_count;
        box.right = static_cast<int16_t>(x + w);
        box.words.clear();
        box.first = words->size();
        ++reference_count;
      }
    } else if (c == HELP_SHADOW) {
      shadowed = true;
    } else if (const int colour = colour_of(c); colour >= 0) {
      setcolor(colour);
      shadowed = false;
    } else {
      const char one[2] = {static_cast<char>(c), '\0'};
      written(static_cast<char>(c));
      const int16_t advance = shadowed ? shadow_text(x, y, one) : draw_text(x, y, one);
      x = static_cast<int16_t>(x + advance);
    }
  }
  close_box(box, line);
  setcolor(0);
  mouse_show();
}

}  // namespace

void draw_help_line(int16_t i) { draw_line(i, nullptr); }

void redraw_help_text() {
  reset_help_hotspots();
  reset_help_render_state();
  clear_window(win_table[SLOT_HELP_TEXT]);
  std::string page;
  int16_t lines = 0;
  for (int16_t i = 0; i < HELP_LINES; ++i) {
    std::string line;
    const int16_t before = reference_count;
    draw_line(i, &line, lines);
    const size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) {
      for (int16_t r = before; r < reference_count && r < REACHED_REFERENCES; ++r)
        references[r].line = -1;
      continue;
    }
    if (!page.empty()) page += '\n';
    page.append(line, 0, end + 1);
    ++lines;
  }
  show_as_text(ShownText::HELP_PAGE, page.c_str());
}

void say_help_reference(int16_t n) {
  const int reached = reference_count < REACHED_REFERENCES ? reference_count : REACHED_REFERENCES;
  if (n < 0 || n >= reached) return;
  const ReferenceWords& r = references[n];
  char said[HELP_LINE_MAX + 32];
  std::snprintf(said, sizeof said, "%d %d %d %d %s", n + 1, reached, r.line, r.column, r.words);
  show_as_text(ShownText::HELP_REFERENCE, said);
}

void reset_help_render_state() {
  std::memset(references, 0, sizeof references);
  reference_count = 0;
}

namespace {
const StartingState help_render_start(reset_help_render_state);
}  // namespace
