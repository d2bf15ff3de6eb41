// Turns a picture of the user's own into chip.map: a PNG of exactly
// 155 x 157 pixels, each pixel taken to the nearest colour of KESTRIM's
// palette.
//   kestrim-chip-convert IN.png OUT.map
//   kestrim-chip-convert --help | --version
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "chip_block.h"
#include "platform/bgi.h"

#ifndef KESTRIM_VERSION
#define KESTRIM_VERSION "1.0"
#endif

namespace {

// The name it is installed and run under, whatever the build called it.
constexpr const char* TOOL_NAME = "kestrim-chip-convert";

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", TOOL_NAME, message.c_str());
  return 1;
}

void print_help() {
  std::printf(
      "Usage: %s IN.png OUT.map\n"
      "Turns a PNG of exactly %d x %d pixels into a picture file for KESTRIM\n"
      "(chip.map in its data directory); each pixel becomes the nearest of\n"
      "KESTRIM's sixteen colours.\n"
      "  --help     show this text and end\n"
      "  --version  show the version and end\n",
      TOOL_NAME, CHIP_W, CHIP_H);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print_help();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (KESTRIM) %s\n", TOOL_NAME, KESTRIM_VERSION);
    return 0;
  }
  // A switch it does not know is a wrong command line, not a file name
  // (a file whose name starts with "-" is given as ./-name).
  const bool switch_given = (argc > 1 && argv[1][0] == '-') || (argc > 2 && argv[2][0] == '-');
  if (argc != 3 || switch_given) {
    std::fprintf(stderr,
                 "Usage: %s IN.png OUT.map\n"
                 "Try '%s --help' for more information.\n",
                 TOOL_NAME, TOOL_NAME);
    return 2;
  }
  const char* in = argv[1];
  const char* out = argv[2];
  SDL_Surface* loaded = IMG_Load(in);
  if (loaded == nullptr) return fail(std::string("cannot read ") + in + ": " + IMG_GetError());
  if (loaded->w != CHIP_W || loaded->h != CHIP_H) {
    const std::string message = std::string(in) + " is " + std::to_string(loaded->w) + " x " +
                                std::to_string(loaded->h) + " pixels; the picture must be " +
                                std::to_string(CHIP_W) + " x " + std::to_string(CHIP_H);
    SDL_FreeSurface(loaded);
    return fail(message);
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) return fail(std::string("cannot read ") + in + ": " + SDL_GetError());

  std::string error;
  if (!open_picture_screen(&error)) {
    SDL_FreeSurface(rgba);
    return fail(error);
  }
  SDL_LockSurface(rgba);
  for (int y = 0; y < CHIP_H; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < CHIP_W; ++x) {
      const Uint8* p = row + 4 * x;
      // Transparent parts show as black, as on the screen behind nothing.
      const int a = p[3];
      putpixel(CHIP_LEFT + x, CHIP_TOP + y,
               nearest_colour(p[0] * a / 255, p[1] * a / 255, p[2] * a / 255));
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  if (!write_picture_block(out, &error)) return fail(error);
  return 0;
}
