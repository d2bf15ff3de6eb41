#include "platform/backend/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/backend/sdl/sdl_frame.h"
#include "platform/backend/sdl/sdl_icon.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/pointer_arrow.h"
#include "platform/steady_clock.h"

namespace {

// The window shows the picture through its own pixel buffer, redrawing only
// what changed: a program that rewrites its clock every second costs next to
// nothing between keystrokes.
struct WindowState {
  SDL_Window* window = nullptr;
  int frame_ms = 16;
  // When the window last showed a picture; none yet: the first may come at once.
  bool presented = false;
  uint64_t last_present_ms = 0;
  bool redraw_all = true;  // the window lost or changed its contents
  // What the window shows now.
  uint8_t shown_pixels[SCREEN_W * SCREEN_H] = {};
  Rgb63 shown_palette[16] = {};
  uint8_t shown_border = 0;
  uint64_t shown_revision = 0;
  bool arrow_shown = false;
  int arrow_x = 0, arrow_y = 0;
  PictureScaler scaler;
  int surface_w = 0, surface_h = 0;
  // Where the real pointer is over the picture, in screen pixels; the driver
  // starts with its pointer in the middle of the screen.
  int pointer_x = SCREEN_W / 2, pointer_y = SCREEN_H / 2;
  bool system_cursor_shown = true;
  uint64_t talks = 0;
  int event_fd = -1;
};

WindowState win;

PictureLayout window_layout() {
  int w = SCREEN_W, h = SCREEN_H;
  SDL_GetWindowSize(win.window, &w, &h);
  return picture_layout(w, h);
}

bool picture_changed() {
  if (win.redraw_all || framebuffer().revision != win.shown_revision) return true;
  return arrow_changed(win.arrow_shown, win.arrow_x, win.arrow_y, win.pointer_x, win.pointer_y);
}

bool palette_changed(const Framebuffer& fb) {
  return fb.border != win.shown_border ||
         std::memcmp(fb.palette, win.shown_palette, sizeof fb.palette) != 0;
}

bool has_letterbox() {
  const PictureLayout& layout = win.scaler.layout;
  return layout.w < win.surface_w || layout.h < win.surface_h;
}

bool colour_on_screen(const Framebuffer& fb, uint8_t colour) {
  return std::memchr(win.shown_pixels, colour, sizeof win.shown_pixels) ||
         std::memchr(fb.pixels, colour, sizeof fb.pixels);
}

// Whether the palette or border differs from what the window shows in a way
// someone could see: a colour no pixel uses (the activity colour while no
// button glows, the start-up's colours before anything is drawn) changes
// nothing on the screen, so it costs neither a refresh nor a redraw.
bool palette_change_visible(const Framebuffer& fb) {
  if (win.redraw_all) return palette_changed(fb);
  const bool border_shown = has_letterbox();
  if (border_shown && fb.border != win.shown_border) return true;
  for (int i = 0; i < 16; ++i) {
    if (std::memcmp(&fb.palette[i], &win.shown_palette[i], sizeof(Rgb63)) == 0) continue;
    if (border_shown && (fb.border & 15) == i) return true;
    if (colour_on_screen(fb, static_cast<uint8_t>(i))) return true;
  }
  return false;
}

// The window pixels around the picture, in the border colour.
void fill_letterbox(SDL_Surface* surface, uint32_t colour) {
  const PictureLayout& l = win.scaler.layout;
  const int right = l.x + l.w, bottom = l.y + l.h;
  SDL_Rect bars[4] = {{0, 0, surface->w, l.y},
                      {0, bottom, surface->w, surface->h - bottom},
                      {0, l.y, l.x, l.h},
                      {right, l.y, surface->w - right, l.h}};
  for (const SDL_Rect& r : bars) {
    if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, colour);
  }
}

void draw_arrow(SDL_Surface* surface) {
  const PictureLayout& layout = win.scaler.layout;
  const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  const uint32_t white = SDL_MapRGB(surface->format, 255, 255, 255);
  for (int ay = 0; ay < ARROW_H; ++ay) {
    for (int ax = 0; ax < ARROW_W; ++ax) {
      const char c = ARROW[ay][ax];
      const int sx = win.arrow_x + ax, sy = win.arrow_y + ay;
      // The pointer is cut at the screen's edge.
      if (c == '.' || sx >= SCREEN_W || sy >= SCREEN_H) continue;
      const Area a = window_area(layout, {sx, sy, 1, 1});
      SDL_Rect r = {a.x, a.y, a.w, a.h};
      SDL_FillRect(surface, &r, c == 'X' ? black : white);
    }
  }
}

void render() {
  // Counted as shown even when the window has no pixels to give this time,
  // so a waiting change is tried again at the next refresh, not in a spin.
  const uint64_t previous_present_ms = win.last_present_ms;
  const bool previously_presented = win.presented;
  win.last_present_ms = steady_now_ms();
  win.presented = true;
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);
  ++win.talks;
  if (!surface || surface->format->BytesPerPixel != 4) return;
  const Framebuffer& fb = framebuffer();
  if (surface->w != win.surface_w || surface->h != win.surface_h) {
    win.surface_w = surface->w;
    win.surface_h = surface->h;
    scaler_setup(win.scaler, surface->w, surface->h);
    win.redraw_all = true;
  }
  if (palette_change_visible(fb)) win.redraw_all = true;
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = palette_argb(fb.palette[i]);
    lut[i] = SDL_MapRGB(surface->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  }

  // The screen areas to draw again: what changed, and where the pointer was
  // and is.
  Area areas[MAX_BANDS + 2];
  int count = 0;
  if (win.redraw_all) {
    areas[count++] = {0, 0, SCREEN_W, SCREEN_H};
  } else {
    count = changed_areas(fb.pixels, win.shown_pixels, areas);
    if (win.arrow_shown) areas[count++] = {win.arrow_x, win.arrow_y, ARROW_W, ARROW_H};
  }
  const bool arrow_visible = mouse_driver_visible();
  if (arrow_visible) {
    arrow_position(win.pointer_x, win.pointer_y, &win.arrow_x, &win.arrow_y);
    if (!win.redraw_all) areas[count++] = {win.arrow_x, win.arrow_y, ARROW_W, ARROW_H};
  }
  win.arrow_shown = arrow_visible;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // The picture itself is drawn over in full below; only the bars around it
  // need the border colour.
  if (win.redraw_all) fill_letterbox(surface, lut[fb.border & 15]);
  SDL_Rect updates[MAX_BANDS + 2];
  int update_count = 0;
  for (int i = 0; i < count; ++i) {
    const Area a = window_area(win.scaler.layout, areas[i]);
    if (a.w <= 0 || a.h <= 0) continue;
    scale_picture_area(win.scaler, fb.pixels, lut, a, static_cast<uint32_t*>(surface->pixels),
                       surface->pitch);
    updates[update_count++] = {a.x, a.y, a.w, a.h};
  }
  if (arrow_visible) draw_arrow(surface);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (win.redraw_all) {
    SDL_UpdateWindowSurface(win.window);
  } else if (update_count > 0) {
    SDL_UpdateWindowSurfaceRects(win.window, updates, update_count);
  } else {
    // Nothing on the screen changed (a colour no pixel uses): no refresh was
    // spent, so the next change need not wait for one.
    win.last_present_ms = previous_present_ms;
    win.presented = previously_presented;
  }
  std::memcpy(win.shown_pixels, fb.pixels, sizeof win.shown_pixels);
  std::memcpy(win.shown_palette, fb.palette, sizeof win.shown_palette);
  win.shown_border = fb.border;
  win.shown_revision = fb.revision;
  win.redraw_all = false;
}

void pointer_moved_to(int wx, int wy) {
  const PictureLayout layout = window_layout();
  window_to_screen(layout, wx, wy, &win.pointer_x, &win.pointer_y);
  mouse_event_move(win.pointer_x, win.pointer_y);
  // Over the picture the program draws its own pointer; over the border the
  // desktop's shows where the mouse is.
  const bool over_picture =
      wx >= layout.x && wx < layout.x + layout.w && wy >= layout.y && wy < layout.y + layout.h;
  if (over_picture == win.system_cursor_shown) {
    win.system_cursor_shown = !over_picture;
    SDL_ShowCursor(win.system_cursor_shown ? SDL_ENABLE : SDL_DISABLE);
    ++win.talks;
  }
}

int button_bit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

void toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  ++win.talks;
  win.redraw_all = true;
}

int connection_fd() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(win.window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}

}  // namespace

uint64_t sdl_window_talks() { return win.talks; }
int sdl_window_event_fd() { return win.event_fd; }

bool sdl_window_open() {
  if (win.window) return true;
  SDL_Rect usable = {0, 0, SCREEN_W, SCREEN_H};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = whole_scale_for(usable.w, usable.h);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    win.frame_ms = std::max(1, 1000 / mode.refresh_rate);
  }
  // The window's own pixel buffer, not one kept in a graphics-card texture:
  // choosing between them would start an OpenGL driver (with its threads) only
  // to learn which, and small updates are what this program makes.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  win.window = SDL_CreateWindow("KESTRIM", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                SCREEN_W * scale, SCREEN_H * scale, SDL_WINDOW_RESIZABLE);
  if (!win.window) return false;
  sdl_set_window_icon(win.window);
  // Smaller than the picture, it would be shown at a fraction of a pixel per
  // pixel and its text would be unreadable.
  SDL_SetWindowMinimumSize(win.window, SCREEN_W, SCREEN_H);
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);
  if (!surface || surface->format->BytesPerPixel != 4) {
    sdl_window_close();
    return false;
  }
  win.event_fd = connection_fd();
  win.redraw_all = true;
  if (SDL_GetMouseFocus() == win.window) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    pointer_moved_to(wx, wy);
  }
  // Nothing is shown yet: the first picture is the one the program drew.
  return true;
}

void sdl_window_close() {
  if (win.window) SDL_DestroyWindow(win.window);
  win = WindowState{};
}

bool sdl_window_is_open() { return win.window != nullptr; }

bool sdl_window_palette_change_visible() {
  return win.window && palette_change_visible(framebuffer());
}

int sdl_window_ms_until_due() {
  if (!win.window || !picture_changed()) return -1;
  if (!win.presented) return 0;
  const uint64_t now = steady_now_ms();
  const uint64_t due = win.last_present_ms + static_cast<uint64_t>(win.frame_ms);
  return now >= due ? 0 : static_cast<int>(due - now);
}

void sdl_window_present_if_due() {
  if (sdl_window_ms_until_due() == 0) render();
}

bool sdl_window_event(const SDL_Event& event) {
  if (!win.window) return false;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: platform_request_quit(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: win.redraw_all = true; break;
        default: break;
      }
      return true;
    case SDL_MOUSEMOTION: pointer_moved_to(event.motion.x, event.motion.y); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointer_moved_to(event.button.x, event.button.y);
      if (const int bit = button_bit(event.button.button)) {
        mouse_event_button(bit, event.type == SDL_MOUSEBUTTONDOWN);
      }
      return true;
    case SDL_KEYDOWN:
      if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
          (event.key.keysym.mod & KMOD_ALT)) {
        if (!event.key.repeat) toggle_full_screen();
        return true;
      }
      return false;
    default: return false;
  }
}

void sdl_window_confine(int min_x, int min_y, int max_x, int max_y) {
  if (!win.window || SDL_GetMouseFocus() != win.window) return;
  const int x = std::clamp(win.pointer_x, min_x, std::max(min_x, max_x));
  const int y = std::clamp(win.pointer_y, min_y, std::max(min_y, max_y));
  if (x == win.pointer_x && y == win.pointer_y) return;
  int wx, wy;
  screen_to_window(window_layout(), x, y, &wx, &wy);
  SDL_WarpMouseInWindow(win.window, wx, wy);
  ++win.talks;
}

SDL_Window* sdl_window_handle() { return win.window; }

void sdl_window_redraw() {
  if (!win.window) return;
  win.redraw_all = true;
  render();
}
