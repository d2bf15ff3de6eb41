#include "platform/backend/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/backend/presenter.h"
#include "platform/backend/sdl/sdl_icon.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/steady_clock.h"

namespace {

// The window shows the picture through its own pixel buffer, redrawing only
// what changed: a program that rewrites its clock every second costs next to
// nothing between keystrokes.
struct WindowState {
  SDL_Window* window = nullptr;
  Presenter presenter;
  bool system_cursor_shown = true;
  uint64_t talks = 0;
  int event_fd = -1;
};

WindowState win;
// Whole-number scales only, as the user asked.
bool whole_pixels_only = false;

// The window decorations' height a window manager adds above the window,
// about, so that a window opened to fill the screen fits on it whole.
constexpr int DECORATION_H = 40;

void size_presenter_to_window() {
  int w = SCREEN_W, h = SCREEN_H;
  SDL_GetWindowSize(win.window, &w, &h);
  presenter_set_space(win.presenter, w, h);
}

PixelFormat format_of(const SDL_PixelFormat* f) {
  PixelFormat format;
  format.r_shift = f->Rshift;
  format.g_shift = f->Gshift;
  format.b_shift = f->Bshift;
  format.r_loss = f->Rloss;
  format.g_loss = f->Gloss;
  format.b_loss = f->Bloss;
  format.alpha = f->Amask;
  return format;
}

// The window pixels around the picture, in the border colour.
void fill_letterbox(SDL_Surface* surface, uint32_t colour) {
  const PictureLayout& l = presenter_layout(win.presenter);
  const int right = l.x + l.w, bottom = l.y + l.h;
  SDL_Rect bars[4] = {{0, 0, surface->w, l.y},
                      {0, bottom, surface->w, surface->h - bottom},
                      {0, l.y, l.x, l.h},
                      {right, l.y, surface->w - right, l.h}};
  for (const SDL_Rect& r : bars) {
    if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, colour);
  }
}

void render() {
  Presenter& p = win.presenter;
  presenter_begin(p);
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);
  ++win.talks;
  if (!surface || surface->format->BytesPerPixel != 4) return;
  p.format = format_of(surface->format);
  presenter_set_space(p, surface->w, surface->h);
  PresentedFrame frame;
  presenter_plan(p, &frame);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // The picture itself is drawn over in full below; only the bars around it
  // need the border colour.
  if (frame.whole) fill_letterbox(surface, frame.border);
  const PixelBuffer out = {static_cast<uint32_t*>(surface->pixels), surface->pitch};
  SDL_Rect updates[MAX_BANDS + 2];
  for (int i = 0; i < frame.count; ++i) {
    const Area& a = frame.areas[i];
    presenter_draw(p, a, out);
    updates[i] = {a.x, a.y, a.w, a.h};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (frame.whole) {
    SDL_UpdateWindowSurface(win.window);
  } else if (frame.count > 0) {
    SDL_UpdateWindowSurfaceRects(win.window, updates, frame.count);
  }
  presenter_end(p, frame.whole || frame.count > 0);
}

void pointer_moved_to(int wx, int wy) {
  size_presenter_to_window();
  // Over the picture the program draws its own pointer; over the border the
  // desktop's shows where the mouse is.
  const bool over_picture = presenter_pointer_at(win.presenter, wx, wy);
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
  presenter_redraw_all(win.presenter);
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
  win.presenter.now_ms = steady_now_ms;
  win.presenter.scaling = whole_pixels_only ? Scaling::WHOLE : Scaling::SHARP;
  const char* asked = SDL_getenv("KESTRIM_WHOLE_PIXELS");
  if (asked && *asked && std::strcmp(asked, "0") != 0) win.presenter.scaling = Scaling::WHOLE;
  // As large as the picture is shown on the screen's free space by the same
  // rule as in the window, and never smaller than the picture.
  SDL_Rect usable = {0, 0, SCREEN_W, SCREEN_H};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const PictureLayout opening =
      picture_layout(usable.w, usable.h - DECORATION_H, win.presenter.scaling);
  const int open_w = std::max(SCREEN_W, opening.w), open_h = std::max(SCREEN_H, opening.h);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    win.presenter.frame_ms = std::max(1, 1000 / mode.refresh_rate);
  }
  // The window's own pixel buffer, not one kept in a graphics-card texture:
  // choosing between them would start an OpenGL driver (with its threads) only
  // to learn which, and small updates are what this program makes.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  win.window = SDL_CreateWindow("KESTRIM", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, open_w,
                                open_h, SDL_WINDOW_RESIZABLE);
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
  presenter_redraw_all(win.presenter);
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

int sdl_window_fade_wait_ms() { return win.window ? presenter_fade_wait_ms(win.presenter) : 0; }

int sdl_window_ms_until_due() { return win.window ? presenter_ms_until_due(win.presenter) : -1; }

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
        case SDL_WINDOWEVENT_SHOWN: presenter_redraw_all(win.presenter); break;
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
  const Presenter& p = win.presenter;
  const int x = std::clamp(p.pointer_x, min_x, std::max(min_x, max_x));
  const int y = std::clamp(p.pointer_y, min_y, std::max(min_y, max_y));
  if (x == p.pointer_x && y == p.pointer_y) return;
  size_presenter_to_window();
  int wx, wy;
  presenter_point_of(p, x, y, &wx, &wy);
  SDL_WarpMouseInWindow(win.window, wx, wy);
  ++win.talks;
}

SDL_Window* sdl_window_handle() { return win.window; }

void sdl_window_whole_pixels_only(bool only) { whole_pixels_only = only; }

void sdl_window_redraw() {
  if (!win.window) return;
  presenter_redraw_all(win.presenter);
  render();
}
