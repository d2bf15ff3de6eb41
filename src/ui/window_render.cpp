/*
 * Draws, highlights, clears and scrolls the windows and buttons described by WindowRec. The record
 * gives position, size, margin, colours and kind, and the kind decides whether a function draws at
 * all. Records mostly arrive as copies, so lasting state changes are written to win_table by slot.
 * The functions move the viewport and change style and colour; several leave the viewport inside
 * the window, ready for text, so screen coordinates need full_screen_viewport first.
 */
#include "ui/window_render.h"

#include <algorithm>
#include <cstdlib>

#include "common/buffer.h"
#include "common/settings.h"
#include "platform/bgi.h"
#include "platform/dos_clock.h"
#include "ui/draw.h"
#include "ui/mouse.h"

namespace {

// The button glow's sixteen steps take this long each, whatever the display's
// refresh rate: a step whose time passed while an earlier one waited for the
// display is skipped, the last is always shown.
constexpr int FADE_STEPS = 16;
constexpr unsigned FADE_STEP_MS = 10;

void button_interior_viewport(const WindowRec& rec) {
  setviewport(rec.x + 3, rec.y + 3, rec.x + rec.width - 3, rec.y + rec.height - 3, 1);
}

void draw_caption(const WindowRec& rec) { outtextxy(rec.text_x + 4, rec.text_y, rec.caption); }

// Waits until after_ms have passed since start, and returns at once if they already have.
void wait_until(uint64_t start, uint64_t after_ms) {
  const uint64_t now = elapsed_ms();
  if (now - start < after_ms) delay(static_cast<unsigned>(after_ms - (now - start)));
}

// Changes palette entry 5 in sixteen steps over about 160 ms, so whatever is drawn in that colour
// glows without being redrawn. From 0 by 4 it ends at 60; from 63 by -4 it ends at 3.
void fade_activity_colour(int from, int step) {
  const uint64_t start = elapsed_ms();
  for (int i = 0;;) {
    const uint64_t before = elapsed_ms();
    setrgbpalette(ACTIVITY_COLOUR, from + i * step, 0, 0);
    if (i == FADE_STEPS - 1) break;
    // A write waits for the display to show it; the next step is the one
    // whose time has come by the time it will be shown.
    const uint64_t showing = elapsed_ms() - before;
    // If a write takes 4 ms, step 1 is due at 10 ms, so its write begins at 6 ms.
    const uint64_t next_at = static_cast<uint64_t>(i + 1) * FADE_STEP_MS;
    wait_until(start, next_at > showing ? next_at - showing : 0);
    // If the first write took 35 ms, nothing is waited for and (35 + 35) / 10 gives step 7 next.
    // The limits below make sure the fade moves forward and still ends on step 15.
    const int due = static_cast<int>((elapsed_ms() - start + showing) / FADE_STEP_MS);
    i = std::min(FADE_STEPS - 1, std::max(i + 1, due));
  }
  wait_until(start, FADE_STEPS * FADE_STEP_MS);
}

}  // namespace

// Coordinates now count from inside the margin and drawing is clipped there. The window's style is
// selected before line_height is measured, so the height belongs to its font.
void set_text_viewport(WindowRec rec) {
  setviewport(rec.x + rec.margin, rec.y + rec.margin, rec.x + rec.width - rec.margin,
              rec.y + rec.height - rec.margin, 1);
  set_text_style(rec.text_style);
  measure_line_height();
}

void clear_window(WindowRec rec) {
  mouse_hide();
  set_text_viewport(rec);
  setfillstyle(SOLID_FILL, rec.fill_color);
  // The text viewport's clipping keeps the bar inside the margin.
  bar(0, 0, max_x, max_y);
}

void draw_window(WindowRec rec, int16_t slot, int16_t shadow) {
  if (rec.kind == KIND_TEXT_AREA) {
    highlight_window(slot, 0);
    clear_window(rec);
    return;
  }
  // A record that is neither a text area nor a panel draws nothing here; buttons go through
  // draw_button.
  if (rec.kind != KIND_PANEL) return;
  const int16_t r = static_cast<int16_t>(rec.x + rec.width);
  const int16_t b = static_cast<int16_t>(rec.y + rec.height);
  full_screen_viewport();
  if (shadow != 0) {
    // The shadow always falls 4 pixels down, and 4 to the right for shadow 1 or 2 for other
    // nonzero values. It is painted first so that the panel covers its inner part.
    const int16_t d = shadow == 1 ? 4 : 2;
    filled_box(static_cast<int16_t>(rec.x + d), static_cast<int16_t>(rec.y + 4),
               static_cast<int16_t>(r + d), static_cast<int16_t>(b + 4), 0, 0);
  }
  setcolor(0);
  rectangle(rec.x - 1, rec.y - 1, r + 1, b + 1);
  filled_box(static_cast<int16_t>(rec.x + 1), static_cast<int16_t>(rec.y + 1),
             static_cast<int16_t>(r - 1), static_cast<int16_t>(b - 1), rec.fill_color,
             rec.frame_color);
  setviewport(rec.x + 1, rec.y + 1, r - 1, b - 1, 1);
  putpixel(0, 0, 15);
}

void highlight_window(int16_t slot, int16_t on) {
  WindowRec& w = win_table[slot];
  // A slot with no width has nothing to outline, and its state stays as it is.
  if (w.width == 0) return;
  mouse_hide();
  full_screen_viewport();
  if (on == 1) {
    setcolor(15);
    rectangle(w.x, w.y, w.x + w.width, w.y + w.height);
    w.state = 1;
  } else {
    inset_frame(w.x, w.y, static_cast<int16_t>(w.x + w.width),
                static_cast<int16_t>(w.y + w.height));
    setcolor(8);
    w.state = 0;
  }
  // Leaves the window's text area and style current, so the caller can write into it directly.
  set_text_viewport(w);
  mouse_show();
}

void set_button_state(int16_t slot, int16_t on) {
  WindowRec& w = win_table[slot];
  if (w.kind != KIND_BUTTON) return;
  button_interior_viewport(w);
  set_text_style(w.text_style);
  mouse_hide();
  // Only a real change is drawn: switching a lit button on, or an unlit one off, returns before
  // the fade.
  if (w.state == 1) {
    if (on != 0) return;
    // The caption is drawn in the activity colour so that the palette fade moves it, then redrawn
    // in a fixed colour, black for off and red for on. Later changes to the activity colour
    // therefore do not touch it.
    setcolor(5);
    draw_caption(w);
    fade_activity_colour(63, -4);
    setcolor(0);
    draw_caption(w);
    w.state = 0;
  } else {
    if (on != 1) return;
    setcolor(5);
    draw_caption(w);
    fade_activity_colour(0, 4);
    setcolor(4);
    draw_caption(w);
    w.state = 1;
  }
}

// Switches without the fade. The decision uses the state in the caller's copy, while the new state
// goes into win_table, so a copy kept from before the call still holds the old state.
void set_button_state_quick(WindowRec rec, int16_t slot, int16_t on) {
  if (rec.kind != KIND_BUTTON) return;
  button_interior_viewport(rec);
  set_text_style(rec.text_style);
  mouse_hide();
  if (rec.state == 1 && on == 0) {
    setcolor(0);
    draw_caption(rec);
    win_table[slot].state = 0;
  } else if (rec.state != 1 && on == 1) {
    setcolor(4);
    draw_caption(rec);
    win_table[slot].state = 1;
  }
  mouse_show();
}

// Paints the button from its optional key tab inward to the caption, which is black whatever the
// state; the state itself is not changed. extra widens the tab's frame, whose right edge is at 25
// when extra is 0.
void draw_button(WindowRec rec, int16_t extra) {
  const int r = rec.x + rec.width;
  const int b = rec.y + rec.height;
  if (rec.hotkey_label[0] != '\0') {
    // The tab is drawn over whatever lies right of the button.
    setviewport(r, rec.y, r + 50, b, 1);
    set_text_style(2);
    setcolor(0);
    outtextxy(7, 6, rec.hotkey_label);
    inset_frame(4, 6, static_cast<int16_t>(extra + 25), 22);
  }
  full_screen_viewport();
  // Three equal frames, each moved one pixel right and down, make a thick black edge; the grey one
  // after them lies one pixel up and left.
  for (int i = 0; i < 3; ++i)
    bevel_frame(static_cast<int16_t>(rec.x + i), static_cast<int16_t>(rec.y + i), rec.width,
                rec.height, 2, 0);
  bevel_frame(static_cast<int16_t>(rec.x - 1), static_cast<int16_t>(rec.y - 1), rec.width,
              rec.height, 2, 7);
  setcolor(0);
  rectangle(rec.x + 2, rec.y + 2, r - 2, b - 2);
  button_interior_viewport(rec);
  // Interleaved rows of dark grey, one column shifted on even rows: the
  // button's brushed face.
  setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
  setcolor(3);
  // The rows have a fixed length and number, and the viewport clips them to the button's interior.
  for (int row = 0; row <= 50; ++row) {
    const int s = row % 2 == 0 ? 1 : 0;
    moveto(s, row);
    lineto(s + 150, row);
  }
  setcolor(8);
  moveto(2, 0);
  lineto(rec.width - 7, 0);
  putpixel(1, 0, 15);
  putpixel(rec.width - 7, 0, 7);
  setcolor(0);
  set_text_style(rec.text_style);
  draw_caption(rec);
}

// Moves the contents up by step pixels and blackens the strip at the bottom. With t = 100, b = 200
// and step = 14, rows 114 to 200 land on 100 to 186, then rows 186 to 200 are cleared.
void scroll_window(WindowRec rec, int16_t step) {
  const int l = rec.x + rec.margin;
  const int t = rec.y + rec.margin;
  const int r = rec.x + rec.width - rec.margin;
  const int b = rec.y + rec.height - rec.margin;
  full_screen_viewport();
  const unsigned size = imagesize(l, t + step, r, b);
  // Without the buffer the contents stay where they are; only the strip is
  // cleared.
  const ByteBuffer buffer = size != 0 ? try_allocate(size) : nullptr;
  if (buffer) {
    getimage(l, t + step, r, b, buffer.get());
    putimage(l, t, buffer.get(), COPY_PUT);
  }
  setfillstyle(SOLID_FILL, 0);
  bar(l, b - step, r, b);
  set_text_viewport(rec);
  // The current colour is now the window's fill colour, so a caller must set its text colour after
  // scrolling.
  setcolor(rec.fill_color);
}
