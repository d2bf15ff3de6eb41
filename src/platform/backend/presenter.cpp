/*
 * Decides which parts of the 640 x 480 picture a backend must draw again, and when, then draws
 * them with the pointer arrow on top. The Presenter holds the layout, the colours and a copy of
 * what was last shown; comparing that copy with the framebuffer yields the areas to redraw. A
 * frame runs through presenter_begin, presenter_plan, presenter_draw for the planned areas and
 * presenter_end. Planning sets the colour table and arrow position that drawing reads, and ending
 * stores the copy that the next plan compares with.
 */
#include "platform/backend/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/mouse_driver.h"
#include "platform/pointer_arrow.h"

namespace {

// Mixing two pixels byte by byte is only right when every channel has all
// its 8 bits.
bool blends(const PixelFormat& f) { return f.r_loss == 0 && f.g_loss == 0 && f.b_loss == 0; }

// The picture drawn at 1:1 for the backend to enlarge.
constexpr PictureLayout ONE_TO_ONE = {0, 0, SCREEN_W, SCREEN_H, 1};

// Areas and pixels are then at 640 x 480 while p.layout keeps the enlarged size, so drawing goes
// by presenter_drawn and pointer positions by p.layout.
bool drawn_one_to_one(const Presenter& p) {
  return p.enlarges_whole_scales && whole_scale_layout(p.layout);
}

bool has_letterbox(const Presenter& p) { return p.layout.w < p.space_w || p.layout.h < p.space_h; }

// Looks in the old picture as well as the new one: a colour about to vanish from the framebuffer
// may still be on the screen.
bool colour_on_screen(const Presenter& p, const Framebuffer& fb, uint8_t colour) {
  return std::memchr(p.shown_pixels, colour, sizeof p.shown_pixels) ||
         std::memchr(fb.pixels, colour, sizeof fb.pixels);
}

bool palette_changed(const Presenter& p, const Framebuffer& fb) {
  return fb.border != p.shown_border ||
         std::memcmp(fb.palette, p.shown_palette, sizeof fb.palette) != 0;
}

Area arrow_area(int x, int y) {
  // Cut at the right and bottom edges: at x = 636 at most 4 columns are left.
  return {x, y, std::min(ARROW_W, SCREEN_W - x), std::min(ARROW_H, SCREEN_H - y)};
}

Area intersection(const Area& a, const Area& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Areas that do not meet give a width or height of 0, never a negative one, so callers test for
  // 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void fill(const PixelBuffer& out, const Area& a, uint32_t colour) {
  for (int y = a.y; y < a.y + a.h; ++y) {
    // The pitch counts bytes, hence the step through unsigned char. Subtracting out.x and out.y is
    // needed because pixels[0] is that space pixel, not the picture's corner.
    auto* row =
        reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(out.pixels) +
                                    static_cast<std::ptrdiff_t>(y - out.y) * out.pitch_bytes) +
        (a.x - out.x);
    std::fill(row, row + a.w, colour);
  }
}

// The arrow's pixels that fall into area, each as the block of drawing
// pixels its screen pixel covers, unblended: it is drawn over the picture.
void draw_arrow(const Presenter& p, const Area& area, const PixelBuffer& out) {
  const PictureLayout& drawn = presenter_drawn(p);
  const Area covered = window_area(drawn, arrow_area(p.arrow_x, p.arrow_y));
  if (intersection(covered, area).w == 0 || intersection(covered, area).h == 0) return;
  for (int ay = 0; ay < ARROW_H; ++ay) {
    for (int ax = 0; ax < ARROW_W; ++ax) {
      const char c = ARROW[ay][ax];
      const int sx = p.arrow_x + ax, sy = p.arrow_y + ay;
      // The pointer is cut at the screen's edge.
      if (c == '.' || sx >= SCREEN_W || sy >= SCREEN_H) continue;
      // Blocks are rounded outwards, so at uneven scales they overlap and the later one wins: at
      // 1.5, screen pixels 0 and 1 cover columns 0 to 1 and 1 to 2.
      const Area a = intersection(window_area(drawn, {sx, sy, 1, 1}), area);
      if (a.w > 0 && a.h > 0) fill(out, a, c == 'X' ? p.arrow_black : p.arrow_white);
    }
  }
}

}  // namespace

uint32_t pixel_of(const PixelFormat& f, uint8_t r, uint8_t g, uint8_t b) {
  // The loss drops a channel's low bits before the shift places it: 255 with a loss of 3 and a
  // shift of 11 gives 31 << 11, or 0xF800.
  return f.alpha | static_cast<uint32_t>(r >> f.r_loss) << f.r_shift |
         static_cast<uint32_t>(g >> f.g_loss) << f.g_shift |
         static_cast<uint32_t>(b >> f.b_loss) << f.b_shift;
}

void presenter_set_space(Presenter& p, int w, int h) {
  const bool blend = blends(p.format);
  // Repeated calls with the same size cost nothing and force no redraw. Whether the format blends
  // is compared too, as the scaler's tables depend on it.
  if (w == p.space_w && h == p.space_h && p.scaling == p.laid_out_with &&
      blend == p.blend_laid_out) {
    return;
  }
  p.space_w = w;
  p.space_h = h;
  p.laid_out_with = p.scaling;
  p.blend_laid_out = blend;
  p.layout = picture_layout(w, h, p.scaling);
  // Must follow the new p.layout, which drawn_one_to_one reads. In a space of 1280 x 960 the
  // scaler stays at 640 x 480 if the backend enlarges.
  scaler_setup_layout(p.scaler, drawn_one_to_one(p) ? ONE_TO_ONE : p.layout, blend);
  p.redraw_all = true;
}

const PictureLayout& presenter_layout(const Presenter& p) { return p.layout; }

const PictureLayout& presenter_drawn(const Presenter& p) { return p.scaler.layout; }

void presenter_redraw_all(Presenter& p) { p.redraw_all = true; }

bool presenter_pointer_at(Presenter& p, int wx, int wy) {
  const PictureLayout& l = p.layout;
  // The position is clamped, so a point on the border moves the pointer to the nearest edge of the
  // picture; the result tells whether the point was on the picture itself.
  window_to_screen(l, wx, wy, &p.pointer_x, &p.pointer_y);
  mouse_event_move(p.pointer_x, p.pointer_y);
  return wx >= l.x && wx < l.x + l.w && wy >= l.y && wy < l.y + l.h;
}

void presenter_point_of(const Presenter& p, int sx, int sy, int* wx, int* wy) {
  screen_to_window(p.layout, sx, sy, wx, wy);
}

bool presenter_changed(const Presenter& p) {
  if (p.redraw_all || framebuffer().revision != p.shown_revision) return true;
  // With the arrow hidden, pointer moves change nothing; what may remain is an arrow still to be
  // wiped off.
  if (p.hides_arrow) return p.arrow_shown;
  return arrow_changed(p.arrow_shown, p.arrow_x, p.arrow_y, p.pointer_x, p.pointer_y);
}

// A colour no pixel uses (the activity colour while no button glows, the
// start-up's colours before anything is drawn) changes nothing on the
// screen, so it costs neither a refresh nor a redraw.
bool presenter_palette_change_visible(const Presenter& p) {
  const Framebuffer& fb = framebuffer();
  if (p.redraw_all) return palette_changed(p, fb);
  const bool border_shown = has_letterbox(p);
  if (border_shown && fb.border != p.shown_border) return true;
  for (int i = 0; i < 16; ++i) {
    if (std::memcmp(&fb.palette[i], &p.shown_palette[i], sizeof(Rgb63)) == 0) continue;
    // The border can show a changed palette entry that no pixel of the picture uses.
    if (border_shown && (fb.border & 15) == i) return true;
    if (colour_on_screen(p, fb, static_cast<uint8_t>(i))) return true;
  }
  return false;
}

int presenter_ms_until_due(const Presenter& p) {
  // -1 means nothing to show, 0 means show it now. Otherwise it is the rest of the frame time:
  // last shown at 100 with frame_ms 16, at 110 the answer is 6.
  if (!presenter_changed(p)) return -1;
  if (!p.presented) return 0;
  const uint64_t now = p.now_ms();
  const uint64_t due = p.last_present_ms + static_cast<uint64_t>(p.frame_ms);
  return now >= due ? 0 : static_cast<int>(due - now);
}

int presenter_fade_wait_ms(const Presenter& p) {
  const int due = presenter_ms_until_due(p);
  return due > 0 && presenter_palette_change_visible(p) ? due : 0;
}

void presenter_begin(Presenter& p) {
  p.previous_present_ms = p.last_present_ms;
  p.previously_presented = p.presented;
  // Taken before drawing, so drawing time counts towards the frame's interval. The old values are
  // kept for presenter_end to put back.
  p.last_present_ms = p.now_ms();
  p.presented = true;
}

void presenter_plan(Presenter& p, PresentedFrame* frame) {
  const Framebuffer& fb = framebuffer();
  // Pixels are compared by colour index, so a new palette leaves changed_areas nothing to find;
  // the whole picture has to be drawn again.
  if (presenter_palette_change_visible(p)) p.redraw_all = true;
  for (int i = 0; i < 16; ++i) {
    const Rgb63& c = fb.palette[i];
    p.lut[i] =
        pixel_of(p.format, rgb63_to_255(c.r & 63), rgb63_to_255(c.g & 63), rgb63_to_255(c.b & 63));
  }
  p.arrow_black = pixel_of(p.format, 0, 0, 0);
  p.arrow_white = pixel_of(p.format, 255, 255, 255);
  const Rgb63& border = fb.palette[fb.border & 15];
  frame->whole = p.redraw_all;
  frame->border = p.lut[fb.border & 15];
  frame->border_rgb[0] = rgb63_to_255(border.r & 63);
  frame->border_rgb[1] = rgb63_to_255(border.g & 63);
  frame->border_rgb[2] = rgb63_to_255(border.b & 63);

  // The screen areas to draw again: what changed, and where the arrow was
  // and is.
  Area areas[MAX_BANDS + 2];
  int count = 0;
  if (p.redraw_all) {
    areas[count++] = {0, 0, SCREEN_W, SCREEN_H};
  } else {
    count = changed_areas(fb.pixels, p.shown_pixels, areas);
  }
  // An arrow that stays where it is shown needs no drawing of its own: the
  // changed areas draw it over what they change.
  const bool arrow_visible = !p.hides_arrow && mouse_driver_visible();
  int arrow_x = p.arrow_x, arrow_y = p.arrow_y;
  if (arrow_visible) arrow_position(p.pointer_x, p.pointer_y, &arrow_x, &arrow_y);
  const bool arrow_kept =
      p.arrow_shown && arrow_visible && arrow_x == p.arrow_x && arrow_y == p.arrow_y;
  if (!p.redraw_all && !arrow_kept) {
    // The old place is drawn again from the framebuffer, which wipes the arrow off, since drawing
    // uses the new position stored below.
    if (p.arrow_shown) areas[count++] = arrow_area(p.arrow_x, p.arrow_y);
    if (arrow_visible) areas[count++] = arrow_area(arrow_x, arrow_y);
  }
  p.arrow_x = arrow_x;
  p.arrow_y = arrow_y;
  p.arrow_shown = arrow_visible;

  frame->count = 0;
  for (int i = 0; i < count; ++i) {
    // Areas are in the drawn layout's pixels and may overlap. A space of zero width or height
    // leaves none.
    const Area a = window_area(presenter_drawn(p), areas[i]);
    if (a.w > 0 && a.h > 0) frame->areas[frame->count++] = a;
  }
}

void presenter_draw(Presenter& p, const Area& area, const PixelBuffer& out) {
  scale_picture_area(p.scaler, framebuffer().pixels, p.lut, area, out);
  if (p.arrow_shown) draw_arrow(p, area, out);
}

void presenter_end(Presenter& p, bool shown) {
  // A frame that was not shown must not delay the next one, so the pacing goes back to its state
  // before presenter_begin. The copies below are taken in either case.
  if (!shown) {
    p.last_present_ms = p.previous_present_ms;
    p.presented = p.previously_presented;
  }
  const Framebuffer& fb = framebuffer();
  std::memcpy(p.shown_pixels, fb.pixels, sizeof p.shown_pixels);
  std::memcpy(p.shown_palette, fb.palette, sizeof p.shown_palette);
  p.shown_border = fb.border;
  p.shown_revision = fb.revision;
  p.redraw_all = false;
}
