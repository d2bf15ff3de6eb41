// What a backend's screen shows and when it must show the picture again,
// whatever it shows it on (the window, the page's canvas): the picture as it
// was last shown, the areas that changed since, palette changes someone
// could see, the display refresh a change may be shown at, the mouse arrow
// drawn over the picture, the wait that lets each step of a palette fade be
// seen, and the picture scaled into the backend's space. A backend hands it
// the size of its space, its clock, the pointer's position and pixels to
// draw into; it draws them and says whether it showed any.
#pragma once
#include <cstdint>

#include "platform/backend/picture_scaler.h"
#include "platform/framebuffer.h"

// How the space's 32-bit pixels hold a colour: each 8-bit channel shifted
// into place after dropping its low `loss` bits, and the alpha bits set.
struct PixelFormat {
  int r_shift = 16, g_shift = 8, b_shift = 0;
  int r_loss = 0, g_loss = 0, b_loss = 0;
  uint32_t alpha = 0xFF000000u;
};
uint32_t pixel_of(const PixelFormat& format, uint8_t r, uint8_t g, uint8_t b);

struct Presenter {
  // Set by the backend.
  uint64_t (*now_ms)() = nullptr;  // the backend's clock
  int frame_ms = 16;               // one display refresh
  Scaling scaling = Scaling::SHARP;
  PixelFormat format;
  // The backend enlarges a picture drawn one space pixel per screen pixel
  // to a whole-number scale itself (the page's canvas, which the browser
  // enlarges pixel for pixel): such a picture is drawn at 1:1.
  bool enlarges_whole_scales = false;
  // The backend's pointer is not seen as an arrow (a finger on a touch
  // screen is its own pointer, and the arrow would only hide the text under
  // it): the picture is shown without it.
  bool hides_arrow = false;

  // When a picture was last shown; none yet: the first may come at once.
  bool presented = false;
  uint64_t last_present_ms = 0;
  bool redraw_all = true;  // the space lost or changed its contents
  // What the space shows now.
  uint8_t shown_pixels[SCREEN_W * SCREEN_H] = {};
  Rgb63 shown_palette[16] = {};
  uint8_t shown_border = 0;
  uint64_t shown_revision = 0;
  bool arrow_shown = false;
  int arrow_x = 0, arrow_y = 0;
  // Where the real pointer is over the picture, in screen pixels; the
  // driver starts with its pointer in the middle of the screen.
  int pointer_x = SCREEN_W / 2, pointer_y = SCREEN_H / 2;

  // The space and the picture in it; the scaler draws the picture in
  // drawing pixels, which are the space's own unless the backend enlarges
  // a whole-number scale itself.
  int space_w = -1, space_h = -1;
  Scaling laid_out_with = Scaling::SHARP;
  bool blend_laid_out = true;
  PictureLayout layout = {0, 0, SCREEN_W, SCREEN_H, 1};
  PictureScaler scaler;

  // The picture being drawn: its colours in the space's pixels.
  uint64_t previous_present_ms = 0;
  bool previously_presented = false;
  uint32_t lut[16] = {};
  uint32_t arrow_black = 0, arrow_white = 0;
};

// The space's size; a change (or one of the scaling) lays the picture out
// anew and has it drawn whole. May be given again at any time.
void presenter_set_space(Presenter& p, int w, int h);
// Where the picture lies in the space.
const PictureLayout& presenter_layout(const Presenter& p);
// The picture as drawn: in the space, or at 1:1 for a backend that
// enlarges whole-number scales itself.
const PictureLayout& presenter_drawn(const Presenter& p);
// The space lost its contents: everything is drawn again.
void presenter_redraw_all(Presenter& p);

// The real pointer at space point (wx, wy): the screen pixel whose colour
// that point shows goes to the mouse driver. True when the point lies on
// the picture.
bool presenter_pointer_at(Presenter& p, int wx, int wy);
// The space point at the middle of screen pixel (sx, sy).
void presenter_point_of(const Presenter& p, int sx, int sy, int* wx, int* wy);

// Something the space does not show yet: the picture, the arrow, the
// palette or the space itself.
bool presenter_changed(const Presenter& p);
// The palette or the border differs from what the space shows, on pixels
// it shows.
bool presenter_palette_change_visible(const Presenter& p);
// Milliseconds until a change waiting to be shown may be shown (0 at once),
// or -1 when nothing waits.
int presenter_ms_until_due(const Presenter& p);
// How long a palette write waits before it is shown: a step of a fade waits
// for a display refresh of its own, so that sixteen writes in a row are seen
// one after the other. One that recolours nothing shown waits for nothing.
int presenter_fade_wait_ms(const Presenter& p);

// One picture shown: begin, plan, draw each of the areas (into as many
// buffers as the backend likes), end. Counted as shown from begin, so a
// backend that finds nothing to draw into stops there and tries again at
// the next refresh, not in a spin.
struct PresentedFrame {
  bool whole;             // everything, the border around the picture too
  uint32_t border;        // the border's pixel value
  uint8_t border_rgb[3];  // and its colour
  int count;
  Area areas[MAX_BANDS + 2];  // drawing pixels to draw, inside the picture
};
void presenter_begin(Presenter& p);
// What to draw this time; the space's size must be set first.
void presenter_plan(Presenter& p, PresentedFrame* frame);
// The drawing pixels of area (one of the frame's, or a part of one), with
// the arrow over them.
void presenter_draw(Presenter& p, const Area& area, const PixelBuffer& out);
// shown: some pixels went to the screen. Without any, no refresh was spent
// and the next change need not wait for one.
void presenter_end(Presenter& p, bool shown);
