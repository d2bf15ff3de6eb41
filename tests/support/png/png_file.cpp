/*
 * Moves pixels between plain vectors and PNG files by way of SDL surfaces. Both writers check the
 * vector's size, fill a surface row by row and pass it on to be saved and freed. The screen writer
 * gathers the headless pixels and goes through the RGB writer, as the RGB reader goes through the
 * RGBA one.
 */
#include "support/png/png_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "common/screen.h"
#include "platform/backend/headless/headless.h"

namespace png {

namespace {

// The signs are tested first, since the casts would turn a negative size into a huge one. At 640 x
// 480 with 4 per pixel, have must reach 1,228,800.
bool enough(size_t have, int w, int h, size_t per_pixel) {
  return w > 0 && h > 0 && have >= static_cast<size_t>(w) * static_cast<size_t>(h) * per_pixel;
}

// Takes over the surface and frees it whether or not the write succeeds.
bool save(SDL_Surface* surface, const std::string& path) {
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace

bool read_rgba(const std::string& path, std::vector<uint8_t>* rgba, int* w, int* h) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  // Whatever format the file has, its pixels become bytes in the order R, G, B, A on either byte
  // order.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!surface) return false;
  *w = surface->w;
  *h = surface->h;
  rgba->resize(static_cast<size_t>(*w) * *h * 4);
  // Rows are copied one at a time because pitch, the surface's bytes per row, may be larger than
  // the pixels need.
  for (int y = 0; y < *h; ++y) {
    std::memcpy(rgba->data() + static_cast<size_t>(y) * *w * 4,
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                static_cast<size_t>(*w) * 4);
  }
  SDL_FreeSurface(surface);
  return true;
}

bool write_rgb(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h) {
  if (!enough(rgb.size(), w, h, 1)) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!surface) return false;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rgb[static_cast<size_t>(y) * w + x];
      // 0x123456 is stored as the bytes 12, 34, 56 (hex).
      row[x * 3] = static_cast<uint8_t>(c >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c);
    }
  }
  return save(surface, path);
}

bool write_rgba(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  if (!enough(rgba.size(), w, h, 4)) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  for (int y = 0; y < h; ++y) {
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                rgba.data() + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
  }
  return save(surface, path);
}

bool write_screen(const std::string& path) {
  std::vector<uint32_t> rgb(static_cast<size_t>(SCREEN_W) * SCREEN_H);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      rgb[static_cast<size_t>(y) * SCREEN_W + x] = headless::pixel_rgb(x, y);
  return write_rgb(path, rgb, SCREEN_W, SCREEN_H);
}

// On failure rgb, w and h are left as they were, since read_rgba sets the sizes only after the
// picture has been converted.
bool read_rgb(const std::string& path, std::vector<uint32_t>* rgb, int* w, int* h) {
  std::vector<uint8_t> rgba;
  if (!read_rgba(path, &rgba, w, h)) return false;
  rgb->resize(static_cast<size_t>(*w) * *h);
  for (size_t i = 0; i < rgb->size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    (*rgb)[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  return true;
}

}  // namespace png
