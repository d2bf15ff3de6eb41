#include "platform/backend/web/web_backend.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/backend/sdl/sdl_frame.h"
#include "platform/backend/web/web_keys.h"
#include "platform/console.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/pointer_arrow.h"

// The page's side of each service lives in page.js as Module.page; these are
// the calls across.

EM_ASYNC_JS(void, page_wait, (int ms, int idle), { await Module.page.waitForEvent(ms, idle); });
EM_ASYNC_JS(void, page_yield, (), { await Module.page.yieldToBrowser(); });
EM_ASYNC_JS(void, page_speak, (const char* text), { await Module.page.speak(UTF8ToString(text)); });
EM_ASYNC_JS(int, page_enter_run_directory, (),
            { return (await Module.page.enterRunDirectory()) ? 1 : 0; });
EM_ASYNC_JS(void, page_finish, (int code), { await Module.page.finish(code); });
EM_JS(void, page_show_display, (), { Module.page.showDisplay(); });
EM_JS(void, page_put_area, (const void* rgba, int x, int y, int w, int h),
      { Module.page.putArea(rgba, x, y, w, h); });
EM_JS(void, page_set_border, (int r, int g, int b), { Module.page.setBorder(r, g, b); });
EM_JS(void, page_tone, (unsigned frequency), { Module.page.tone(frequency); });
EM_JS(int, page_take_save_request, (), { return Module.page.takeSaveRequest() ? 1 : 0; });
EM_JS(void, page_saved, (), { Module.page.saved(); });
EM_JS(void, page_say, (const char* title, const char* text),
      { Module.page.say(UTF8ToString(title) + ': ' + UTF8ToString(text)); });
// The words the screen shows, for the page's text of the conversation
// (transcript.js); the screen's characters are Latin-1, one byte each.
EM_JS(void, page_shown_text, (int kind, const char* text), {
  var t = globalThis.kestrimTranscript;
  if (!t) return;
  var codes = [];
  for (var p = text; HEAPU8[p]; ++p) codes.push(HEAPU8[p]);
  t.shown(kind, String.fromCharCode.apply(null, codes));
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
  bool redraw_all = true;
  uint64_t last_present_ms = 0;
  uint8_t shown_pixels[SCREEN_W * SCREEN_H] = {};
  Rgb63 shown_palette[16] = {};
  uint8_t shown_border = 0;
  uint64_t shown_revision = 0;
  bool arrow_shown = false;
  int arrow_x = 0, arrow_y = 0;
  int pointer_x = SCREEN_W / 2, pointer_y = SCREEN_H / 2;
  // The canvas's pixels, RGBA bytes as the page takes them.
  uint32_t rgba[SCREEN_W * SCREEN_H] = {};
};

PageScreen screen;
double start_ms = 0;
uint64_t last_yield_ms = 0;
void (*save_handler)() = nullptr;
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

uint32_t rgba_of(const Rgb63& c) {
  return 0xFF000000u | static_cast<uint32_t>(rgb63_to_255(c.b & 63)) << 16 |
         static_cast<uint32_t>(rgb63_to_255(c.g & 63)) << 8 | rgb63_to_255(c.r & 63);
}

bool palette_changed(const Framebuffer& fb) {
  return fb.border != screen.shown_border ||
         std::memcmp(fb.palette, screen.shown_palette, sizeof fb.palette) != 0;
}

bool picture_changed() {
  if (!screen.open) return false;
  if (screen.redraw_all || framebuffer().revision != screen.shown_revision) return true;
  return arrow_changed(screen.arrow_shown, screen.arrow_x, screen.arrow_y, screen.pointer_x,
                       screen.pointer_y);
}

int ms_until_due() {
  if (!picture_changed()) return -1;
  const uint64_t now = web_now_ms();
  const uint64_t due = screen.last_present_ms + FRAME_MS;
  return now >= due ? 0 : static_cast<int>(due - now);
}

void convert_area(const Area& a, const uint32_t lut[16]) {
  const uint8_t* pixels = framebuffer().pixels;
  for (int y = a.y; y < a.y + a.h; ++y) {
    const uint8_t* src = pixels + y * SCREEN_W;
    uint32_t* dst = screen.rgba + y * SCREEN_W;
    for (int x = a.x; x < a.x + a.w; ++x) dst[x] = lut[src[x] & 15];
  }
}

Area arrow_area(int x, int y) {
  return {x, y, std::min(ARROW_W, SCREEN_W - x), std::min(ARROW_H, SCREEN_H - y)};
}

void draw_arrow() {
  for (int ay = 0; ay < ARROW_H; ++ay) {
    for (int ax = 0; ax < ARROW_W; ++ax) {
      const char c = ARROW[ay][ax];
      const int sx = screen.arrow_x + ax, sy = screen.arrow_y + ay;
      if (c == '.' || sx >= SCREEN_W || sy >= SCREEN_H) continue;
      screen.rgba[sy * SCREEN_W + sx] = c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
}

// Puts on the canvas what changed since the last picture: the bands of rows
// that differ, and where the pointer was and is.
void render() {
  screen.last_present_ms = web_now_ms();
  const Framebuffer& fb = framebuffer();
  if (palette_changed(fb)) {
    screen.redraw_all = true;
    const Rgb63 border = fb.palette[fb.border & 15];
    page_set_border(rgb63_to_255(border.r & 63), rgb63_to_255(border.g & 63),
                    rgb63_to_255(border.b & 63));
  }
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = rgba_of(fb.palette[i]);

  Area areas[MAX_BANDS + 2];
  int count = 0;
  if (screen.redraw_all) {
    areas[count++] = {0, 0, SCREEN_W, SCREEN_H};
  } else {
    count = changed_areas(fb.pixels, screen.shown_pixels, areas);
  }
  const bool was_shown = screen.arrow_shown;
  const Area old_arrow = arrow_area(screen.arrow_x, screen.arrow_y);
  screen.arrow_shown = mouse_driver_visible();
  arrow_position(screen.pointer_x, screen.pointer_y, &screen.arrow_x, &screen.arrow_y);
  if (!screen.redraw_all) {
    if (was_shown) areas[count++] = old_arrow;
    if (screen.arrow_shown) areas[count++] = arrow_area(screen.arrow_x, screen.arrow_y);
  }
  for (int i = 0; i < count; ++i) convert_area(areas[i], lut);
  if (screen.arrow_shown) draw_arrow();
  for (int i = 0; i < count; ++i) {
    page_put_area(screen.rgba, areas[i].x, areas[i].y, areas[i].w, areas[i].h);
  }
  std::memcpy(screen.shown_pixels, fb.pixels, sizeof screen.shown_pixels);
  std::memcpy(screen.shown_palette, fb.palette, sizeof screen.shown_palette);
  screen.shown_border = fb.border;
  screen.shown_revision = fb.revision;
  screen.redraw_all = false;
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
  if (save_handler) save_handler();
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
  // A palette write is a step of a fade: it waits for its own display refresh,
  // so that sixteen writes in a row are seen one after the other.
  const int due = ms_until_due();
  if (due > 0 && palette_changed(framebuffer())) web_sleep_ms(static_cast<unsigned>(due));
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
    .record_stdout = nullptr,
    .exit = web_exit,
    .display_available = [] { return true; },
    .time_of_day = nullptr,
    .message_box = web_message_box,
    .shown_text = web_shown_text,
    .beats = true,
    .beats_by_count = true,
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

void web_set_save_handler(void (*save)()) { save_handler = save; }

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
  screen.pointer_x = std::clamp(x, 0, SCREEN_W - 1);
  screen.pointer_y = std::clamp(y, 0, SCREEN_H - 1);
  mouse_event_move(screen.pointer_x, screen.pointer_y);
}

EMSCRIPTEN_KEEPALIVE void kestrim_pointer_button(int bit, int down) {
  mouse_event_button(bit, down != 0);
}

// The tab is going away: what was learned is written now, while it still can be.
EMSCRIPTEN_KEEPALIVE void kestrim_save_now() {
  if (!save_handler) return;
  called_from_page = true;
  save_handler();
  called_from_page = false;
}

EMSCRIPTEN_KEEPALIVE void kestrim_redraw() { screen.redraw_all = true; }

}  // extern "C"
