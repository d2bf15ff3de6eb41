#include "platform/backend/sdl/sdl_icon.h"

#include <SDL.h>

void sdl_set_window_icon(SDL_Window* window) {
  const int side = kestrim_icon_size;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kestrim_icon_rgba), side, side,
                                         32, side * 4, SDL_PIXELFORMAT_RGBA32);
  // Without an icon the window still works; the desktop shows its own.
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
