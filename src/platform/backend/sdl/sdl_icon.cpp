#include "platform/backend/sdl/sdl_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Every size at once in _NET_WM_ICON (width, height, then ARGB pixels, for
// each), where SDL offers one. True when the window is on X11.
bool set_x11_icons(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Format 32 properties are handed over as longs, whatever their size.
  std::vector<unsigned long> data;
  for (int i = 0; i < kestrim_icon_count; ++i) {
    const KestrimIcon& icon = kestrim_icons[i];
    data.push_back(static_cast<unsigned long>(icon.size));
    data.push_back(static_cast<unsigned long>(icon.size));
    for (int p = 0; p < icon.size * icon.size; ++p) {
      const unsigned char* c = icon.rgba + 4 * p;
      data.push_back(static_cast<unsigned long>(c[3]) << 24 |
                     static_cast<unsigned long>(c[0]) << 16 |
                     static_cast<unsigned long>(c[1]) << 8 | c[2]);
    }
  }
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  XFlush(display);
  return true;
}
#else
bool set_x11_icons(SDL_Window*) { return false; }
#endif

}  // namespace

void sdl_set_window_icon(SDL_Window* window) {
  if (set_x11_icons(window)) return;
  // Elsewhere SDL takes one picture: the largest, for the desktop to reduce.
  const KestrimIcon& icon = kestrim_icons[kestrim_icon_count - 1];
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(icon.rgba), icon.size,
                                         icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
  // Without an icon the window still works; the desktop shows its own.
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}
