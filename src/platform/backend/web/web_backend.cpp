#include "platform/backend/web/web_backend.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/backend/presenter.h"
#include "platform/backend/web/web_keys.h"
#include "platform/console.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"

// The page's side of each service is Module.page (the page's contract.js);
// these are the calls across.

EM_ASYNC_JS(void, page_wait, (int ms, int idle), { await Module.page.waitForEvent(ms, idle); });
EM_ASYNC_JS(void, page_yield, (), { await Module.page.yieldToBrowser(); });
EM_ASYNC_JS(void, page_speak, (const char* text), { await Module.page.speak(UTF8ToString(text)); });
EM_ASYNC_JS(int, page_enter_run_directory, (),
            { return (await Module.page.enterRunDirectory()) ? 1 : 0; });
EM_ASYNC_JS(void, page_finish, (int code), { await Module.page.finish(code); });
EM_JS(void, page_show_display, (), { Module.page.showDisplay(); });
EM_JS(void, page_put_area, (const void* rgba, int drawn_w, int drawn_h, int x, int y, int w, int h),
      { Module.page.putArea(rgba, drawn_w, drawn_h, x, y, w, h); });
EM_JS(void, page_place_picture, (int x, int y, int w, int h, int drawn_w, int drawn_h),
      { Module.page.placePicture(x, y, w, h, drawn_w, drawn_h); });
EM_JS(void, page_set_border, (int r, int g, int b), { Module.page.setBorder(r, g, b); });
EM_JS(void, page_tone, (unsigned frequency), { Module.page.tone(frequency); });
EM_JS(int, page_take_save_request, (), { return Module.page.takeSaveRequest() ? 1 : 0; });
EM_JS(void, page_saved, (), { Module.page.saved(); });
EM_JS(void, page_say, (const char* title, const char* text),
      { Module.page.say(UTF8ToString(title) + ': ' + UTF8ToString(text)); });
// The words the screen shows, for the page's text of the conversation; the
// screen's characters are Latin-1, one byte each.
EM_JS(void, page_shown_text, (int kind, const char* text), {
  var codes = [];
  for (var p = text; HEAPU8[p]; ++p) codes.push(HEAPU8[p]);
  Module.page.shownText(kind, String.fromCharCode.apply(null, codes));
});

namespace {

// At most one picture per display refresh.
constexpr int FRAME_MS = 16;
// A loop that never waits (SLEEP's dreaming) still lets the page take its
// events and draw this often.
constexpr uint64_t YIELD_EVERY_MS = 10;
// How long an idle wait lets the tab sleep at least.
constexpr int IDLE_WAIT_MS = 100;

struct PageScreen {
  bool open = false;
  Presenter presenter;
  // The picture's pixels as drawn, RGBA bytes as the page's canvas takes them.
  std::vector<uint32_t> rgba;
};

PageScreen screen;
// The picture box's size in device pixels and the visitor's choice of
// whole-number scales, as the page last said; kept from one display to the
// next.
int space_w = SCREEN_W, space_h = SCREEN_H;
bool whole_pixels_only = false;
// The page is worked by touch, as it last said.
bool touch_only = false;
double start_ms = 0;
uint64_t last_yield_ms = 0;
// Set while the page calls into the program outside its loops (the tab is
// going): nothing may wait then, since that program stack cannot be resumed.
bool called_from_page = false;

// The clock as last read: the platform reads it for each pump it makes, so
// the pump takes the reading it was made for.
uint64_t last_now_ms = 0;

uint64_t web_now_ms() {
  last_now_ms = static_cast<uint64_t>(emscripten_get_now() - start_ms);
  return last_now_ms;
}

// The page's canvas takes RGBA bytes; a whole-number scale is drawn at 1:1
// and enlarged by the browser pixel for pixel.
void set_up_presenter(Presenter& p) {
  p.now_ms = web_now_ms;
  p.frame_ms = FRAME_MS;
  p.format.r_shift = 0;
  p.format.g_shift = 8;
  p.format.b_shift = 16;
  p.format.alpha = 0xFF000000u;
  p.enlarges_whole_scales = true;
  p.hides_arrow = touch_only;
}

void lay_out() {
  Presenter& p = screen.presenter;
  p.scaling = whole_pixels_only ? Scaling::WHOLE : Scaling::SHARP;
  presenter_set_space(p, space_w, space_h);
}

int ms_until_due() { return screen.open ? presenter_ms_until_due(screen.presenter) : -1; }

// Puts on the canvas what changed since the last picture: the bands of rows
// that differ, and where the pointer was and is; the whole picture, placed
// anew in its box, when the box or the palette changed.
void render() {
  Presenter& p = screen.presenter;
  presenter_begin(p);
  lay_out();
  PresentedFrame frame;
  presenter_plan(p, &frame);
  const PictureLayout& drawn = presenter_drawn(p);
  if (frame.whole) {
    const size_t size = static_cast<size_t>(std::max(1, drawn.w * drawn.h));
    if (screen.rgba.size() != size) screen.rgba.assign(size, 0);
    const PictureLayout& shown = presenter_layout(p);
    page_place_picture(shown.x, shown.y, shown.w, shown.h, drawn.w, drawn.h);
    page_set_border(frame.border_rgb[0], frame.border_rgb[1], frame.border_rgb[2]);
  }
  const PixelBuffer out = {screen.rgba.data(), drawn.w * 4, drawn.x, drawn.y};
  for (int i = 0; i < frame.count; ++i) {
    const Area& a = frame.areas[i];
    presenter_draw(p, a, out);
    page_put_area(screen.rgba.data(), drawn.w, drawn.h, a.x - drawn.x, a.y - drawn.y, a.w, a.h);
  }
  presenter_end(p, frame.whole || frame.count > 0);
}

void present_if_due() {
  if (ms_until_due() == 0) render();
}

// What the page asked of the program between its loops' turns: the learned
// files written before they are taken out.
void serve_page() {
  // The save waits too (its button lights up), and comes back here.
  static bool serving = false;
  if (serving || !page_take_save_request()) return;
  serving = true;
  on_save_request();
  page_saved();
  serving = false;
}

// Hands the tab to the browser for up to ms, or until a key, a click or a
// request of the page arrives. idle: the program waits for the user, not
// for a delay of its own.
void wait_for_page(int ms, bool idle) {
  if (called_from_page) return;
  present_if_due();
  const int due = ms_until_due();
  page_wait(due < 0 ? ms : std::min(ms, due), idle ? 1 : 0);
  last_yield_ms = web_now_ms();
  present_if_due();
  serve_page();
}

bool web_open_display() {
  if (!screen.open) {
    screen = PageScreen{};
    screen.open = true;
    set_up_presenter(screen.presenter);
    page_show_display();
    render();
  }
  mouse_set_available(true);
  return true;
}

void web_close_display() { screen.open = false; }

// The page's turn, at `now` as last read.
void pump_at(uint64_t now) {
  if (called_from_page) return;
  present_if_due();
  if (now - last_yield_ms < YIELD_EVERY_MS) return;
  page_yield();
  last_yield_ms = web_now_ms();
  serve_page();
}

// Made by the platform's pump, which has just read the clock.
void web_pump() { pump_at(last_now_ms); }

void web_sleep_ms(unsigned ms);

void web_present() {
  if (!screen.open) return;
  const int wait = presenter_fade_wait_ms(screen.presenter);
  if (wait > 0) web_sleep_ms(static_cast<unsigned>(wait));
  present_if_due();
}

void web_idle_wait(int ms) {
  if (ms <= 0) {
    pump_at(web_now_ms());
    return;
  }
  // A key, a click or a request of the page ends the wait at once, so it can
  // be longer than asked: each wake of an idle tab costs the browser a turn
  // of the whole program's stack. The clock box's second is still kept.
  wait_for_page(std::max(ms, IDLE_WAIT_MS), true);
}

void web_sleep_ms(unsigned ms) {
  if (called_from_page) return;
  const uint64_t until = web_now_ms() + ms;
  for (uint64_t now = web_now_ms(); now < until; now = web_now_ms()) {
    wait_for_page(static_cast<int>(until - now), false);
  }
  if (ms == 0) pump_at(web_now_ms());
}

void web_tone(unsigned frequency) { page_tone(frequency); }

// The page cannot move the real pointer; the drawn one stays inside the range.
void web_confine_pointer(int, int, int, int) {}

// The speech command is the page's speech synthesis; no other program can be
// started from a page.
bool web_intercept_command(const char* program, const char* argument, int* status) {
  if (std::strcmp(program, "read") == 0 && !called_from_page) {
    page_speak(argument);
    *status = 0;
  } else {
    *status = -1;
  }
  return true;
}

bool web_serves_command(const char* program) { return std::strcmp(program, "read") == 0; }

// A page has no terminal either: what would go to a box is said on the page,
// beside the picture, and the program goes on.
void web_message_box(const char* title, const char* text) { page_say(title, text); }

void web_shown_text(ShownText kind, const char* text) {
  page_shown_text(static_cast<int>(kind), text);
}

void web_exit(int code) {
  std::fflush(stdout);
  page_finish(code);
  emscripten_force_exit(code);
  __builtin_unreachable();
}

const Backend backend = {
    .open_display = web_open_display,
    .close_display = web_close_display,
    .pump = web_pump,
    .present = web_present,
    .idle_wait = web_idle_wait,
    .now_ms = web_now_ms,
    .sleep_ms = web_sleep_ms,
    .tone = web_tone,
    .confine_pointer = web_confine_pointer,
    .intercept_command = web_intercept_command,
    .serves_command = web_serves_command,
    .record_stdout = nullptr,
    .exit = web_exit,
    .display_available = [] { return true; },
    .time_of_day = nullptr,
    .message_box = web_message_box,
    .shown_text = web_shown_text,
    .beats = true,
    .beats_by_count = true,
    .waits_end_on_every_event = true,
};

}  // namespace

const Backend* web_backend() {
  if (start_ms == 0) start_ms = emscripten_get_now();
  // The page's process starts with every permission masked out, which would
  // make each file the program writes one it cannot read again; a desktop
  // session masks only the writing by others.
  umask(022);
  return &backend;
}

bool web_enter_run_directory() { return page_enter_run_directory() != 0; }

// Calls from the page. They run while the program waits, between two turns
// of its loops, so what they touch is whole.
extern "C" {

// Where the page puts the name of a key for kestrim_key_down.
EMSCRIPTEN_KEEPALIVE char* kestrim_key_buffer() {
  static char name[64];
  return name;
}

EMSCRIPTEN_KEEPALIVE int kestrim_key_down(const char* key, int mods, int repeat) {
  const WebKey k = web_key_to_console(key, mods);
  if (repeat && web_is_command_key(k)) return 1;
  if (k.kind == WebKey::CHAR) console_push_char(k.code);
  if (k.kind == WebKey::EXTENDED) console_push_extended(k.code);
  return k.kind != WebKey::NONE;
}

EMSCRIPTEN_KEEPALIVE void kestrim_pointer_move(int x, int y) {
  Presenter& p = screen.presenter;
  p.pointer_x = std::clamp(x, 0, SCREEN_W - 1);
  p.pointer_y = std::clamp(y, 0, SCREEN_H - 1);
  mouse_event_move(p.pointer_x, p.pointer_y);
}

// The picture box is w x h device pixels; whole: whole-number scales only.
EMSCRIPTEN_KEEPALIVE void kestrim_set_space(int w, int h, int whole) {
  space_w = std::max(0, w);
  space_h = std::max(0, h);
  whole_pixels_only = whole != 0;
  if (screen.open) lay_out();
}

// The screen pixel whose colour the box's device pixel (wx, wy) shows, as
// y * 640 + x: the inverse of the drawing, at every scale.
EMSCRIPTEN_KEEPALIVE int kestrim_screen_pixel_at(int wx, int wy) {
  int sx = 0, sy = 0;
  PictureLayout layout = screen.presenter.layout;
  if (!screen.open) layout = picture_layout(space_w, space_h, Scaling::WHOLE);
  window_to_screen(layout, wx, wy, &sx, &sy);
  return sy * SCREEN_W + sx;
}

// The page is worked by touch: no arrow is drawn over the picture, where it
// would sit over the text the finger left it on.
EMSCRIPTEN_KEEPALIVE void kestrim_set_touch(int touch) {
  touch_only = touch != 0;
  screen.presenter.hides_arrow = touch_only;
}

EMSCRIPTEN_KEEPALIVE void kestrim_pointer_button(int bit, int down) {
  mouse_event_button(bit, down != 0);
}

// The tab is going away: what was learned is written now, while it still can be.
EMSCRIPTEN_KEEPALIVE void kestrim_save_now() {
  called_from_page = true;
  on_save_request();
  called_from_page = false;
}

}  // extern "C"
