#include "platform/backend/sdl/sdl_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>

#include "platform/backend/sdl/sdl_frame.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"

namespace {

// The mouse pointer: X outline, # fill, hot spot at the top left.
constexpr int kArrowW = 11;
constexpr int kArrowH = 17;
constexpr const char* kArrow[kArrowH] = {
    "X..........", "XX.........", "X#X........", "X##X.......", "X###X......", "X####X.....",
    "X#####X....", "X######X...", "X#######X..", "X########X.", "X#####XXXXX", "X##X##X....",
    "X#X.X##X...", "XX..X##X...", "X....X##X..", ".....X##X..", "......XX...",
};

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  SDL_Texture* arrow = nullptr;
  int frame_ms = 16;
  uint64_t last_present_ms = 0;
  bool presented_once = false;
  uint64_t shown_revision = 0;
  bool needs_redraw = true;  // the window lost or changed its contents
  bool arrow_shown = false;
  int arrow_x = 0, arrow_y = 0;
  // Where the real pointer is over the picture, in screen pixels; the driver
  // starts with its pointer in the middle of the screen.
  int pointer_x = SCREEN_W / 2, pointer_y = SCREEN_H / 2;
  bool system_cursor_shown = true;
  uint64_t talks = 0;
  int event_fd = -1;
};

WindowState win;

uint64_t now_ms() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}

PictureLayout window_layout() {
  int w = SCREEN_W, h = SCREEN_H;
  SDL_GetWindowSize(win.window, &w, &h);
  return picture_layout(w, h);
}

PictureLayout output_layout() {
  int w = SCREEN_W, h = SCREEN_H;
  if (SDL_GetRendererOutputSize(win.renderer, &w, &h) != 0) SDL_GetWindowSize(win.window, &w, &h);
  return picture_layout(w, h);
}

void arrow_position(int* x, int* y) {
  const MouseRange range = mouse_driver_range();
  *x = std::clamp(win.pointer_x, std::max(0, range.min_x), std::min(SCREEN_W - 1, range.max_x));
  *y = std::clamp(win.pointer_y, std::max(0, range.min_y), std::min(SCREEN_H - 1, range.max_y));
}

bool picture_changed() {
  if (win.needs_redraw || !win.presented_once) return true;
  if (framebuffer().revision != win.shown_revision) return true;
  const bool visible = mouse_driver_visible();
  if (visible != win.arrow_shown) return true;
  if (!visible) return false;
  int x, y;
  arrow_position(&x, &y);
  return x != win.arrow_x || y != win.arrow_y;
}

SDL_Texture* make_arrow_texture() {
  SDL_Texture* texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, kArrowW, kArrowH);
  if (!texture) return nullptr;
  uint32_t pixels[kArrowW * kArrowH];
  for (int y = 0; y < kArrowH; ++y) {
    for (int x = 0; x < kArrowW; ++x) {
      const char c = kArrow[y][x];
      pixels[y * kArrowW + x] = c == 'X' ? 0xFF000000u : c == '#' ? 0xFFFFFFFFu : 0;
    }
  }
  SDL_UpdateTexture(texture, nullptr, pixels, kArrowW * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

void render() {
  const Framebuffer& fb = framebuffer();
  if (fb.revision != win.shown_revision || !win.presented_once) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(win.picture, nullptr, &pixels, &pitch) == 0) {
      frame_to_argb(fb, static_cast<uint32_t*>(pixels), pitch);
      SDL_UnlockTexture(win.picture);
    }
    win.shown_revision = fb.revision;
  }
  const PictureLayout layout = output_layout();
  const uint32_t border = palette_argb(fb.palette[fb.border & 15]);
  SDL_SetRenderDrawColor(win.renderer, (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF,
                         0xFF);
  SDL_RenderSetClipRect(win.renderer, nullptr);
  SDL_RenderClear(win.renderer);
  const SDL_Rect picture = {layout.x, layout.y, layout.w, layout.h};
  SDL_RenderCopy(win.renderer, win.picture, nullptr, &picture);

  win.arrow_shown = mouse_driver_visible();
  if (win.arrow_shown) {
    arrow_position(&win.arrow_x, &win.arrow_y);
    if (win.arrow) {
      // The pointer is cut at the picture's edge, as it is at the screen's.
      SDL_RenderSetClipRect(win.renderer, &picture);
      const SDL_Rect at = {layout.x + static_cast<int>(win.arrow_x * layout.scale),
                           layout.y + static_cast<int>(win.arrow_y * layout.scale),
                           std::max(1, static_cast<int>(kArrowW * layout.scale)),
                           std::max(1, static_cast<int>(kArrowH * layout.scale))};
      SDL_RenderCopy(win.renderer, win.arrow, nullptr, &at);
    }
  }
  SDL_RenderPresent(win.renderer);
  win.needs_redraw = false;
  win.presented_once = true;
  win.last_present_ms = now_ms();
  ++win.talks;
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
  win.needs_redraw = true;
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  win.window = SDL_CreateWindow("KESTRIM", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                SCREEN_W * scale, SCREEN_H * scale, SDL_WINDOW_RESIZABLE);
  if (!win.window) return false;
  SDL_SetWindowMinimumSize(win.window, SCREEN_W / 4, SCREEN_H / 4);
  win.renderer = SDL_CreateRenderer(win.window, -1, 0);
  if (!win.renderer) win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
  if (win.renderer) {
    win.picture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
  }
  if (!win.picture) {
    sdl_window_close();
    return false;
  }
  win.arrow = make_arrow_texture();
  win.event_fd = connection_fd();
  win.presented_once = false;
  win.needs_redraw = true;
  int wx = 0, wy = 0;
  if (SDL_GetMouseFocus() == win.window) {
    SDL_GetMouseState(&wx, &wy);
    pointer_moved_to(wx, wy);
  }
  render();
  return true;
}

void sdl_window_close() {
  if (win.arrow) SDL_DestroyTexture(win.arrow);
  if (win.picture) SDL_DestroyTexture(win.picture);
  if (win.renderer) SDL_DestroyRenderer(win.renderer);
  if (win.window) SDL_DestroyWindow(win.window);
  win = WindowState{};
}

bool sdl_window_is_open() { return win.window != nullptr; }

int sdl_window_ms_until_due() {
  if (!win.window || !picture_changed()) return -1;
  const uint64_t now = now_ms();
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
        case SDL_WINDOWEVENT_SHOWN: win.needs_redraw = true; break;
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
