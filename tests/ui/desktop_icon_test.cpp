// The desktop icons the build makes from the picture: every size a whole
// factor of the picture, so each icon pixel shows a colour of the picture and
// nothing is blurred.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "support/test_env.h"

namespace {

struct Icon {
  int size = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row; opaque pixels only
  int transparent = 0;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * size + x]; }
};

Icon load_icon(int size) {
  Icon icon;
  const std::string path = std::string(KESTRIM_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/kestrim.png";
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return icon;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return icon;
  icon.size = s->w == s->h ? s->w : -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
      icon.transparent += p[3] != 255;
      icon.rgb.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
  SDL_FreeSurface(s);
  return icon;
}

// The sixteen colours as the program sets its palette at start-up.
std::set<uint32_t> program_colours() {
  TestDir dir(false);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  setrgbpalette(3, 13, 13, 13);
  setrgbpalette(5, 0, 0, 0);
  setrgbpalette(4, 63, 0, 0);
  std::set<uint32_t> colours;
  for (int c = 0; c < 16; ++c) {
    putpixel(c, 0, c);
    colours.insert(headless::pixel_rgb(c, 0));
  }
  return colours;
}

TEST(DesktopIcons, EverySizeIsThePictureByAWholeFactor) {
  const Icon i48 = load_icon(48), i64 = load_icon(64), i128 = load_icon(128), i256 = load_icon(256);
  ASSERT_EQ(i48.size, 48);
  ASSERT_EQ(i64.size, 64);
  ASSERT_EQ(i128.size, 128);
  ASSERT_EQ(i256.size, 256);
  const std::set<uint32_t> colours = program_colours();
  for (const Icon* icon : {&i48, &i64, &i128, &i256}) {
    SCOPED_TRACE(icon->size);
    EXPECT_EQ(icon->transparent, 0) << "a square of the picture fills the icon";
    int mixed = 0;
    for (uint32_t c : icon->rgb) mixed += !colours.count(c);
    EXPECT_EQ(mixed, 0) << "icon pixels in a colour the picture cannot have";
  }
  // 256 is 128 doubled; each pixel of 64 is one of its 2 x 2 block in 128.
  int not_doubled = 0, not_from_block = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) not_doubled += i256.at(x, y) != i128.at(x / 2, y / 2);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t c = i64.at(x, y);
      bool found = false;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) found |= i128.at(2 * x + dx, 2 * y + dy) == c;
      not_from_block += !found;
    }
  EXPECT_EQ(not_doubled, 0);
  EXPECT_EQ(not_from_block, 0);
}

}  // namespace
