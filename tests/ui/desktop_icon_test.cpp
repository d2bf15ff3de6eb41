// The desktop icons the build makes from the picture, 16 to 256 pixels: every
// size a whole factor of the picture, so each icon pixel shows a colour of the
// picture and nothing is blurred; the reduced ones, whose blocks choose their
// colour, each as it was made and looked at (tests/golden/icon_SIZE.png).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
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

std::string icon_path(int size) {
  return std::string(KESTRIM_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) +
         "/kestrim.png";
}

Icon load_png(const std::string& path) {
  Icon icon;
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

Icon load_icon(int size) { return load_png(icon_path(size)); }

// The icon of this size against the one committed; KESTRIM_UPDATE_GOLDEN=1
// commits this build's instead, for an icon changed on purpose.
::testing::AssertionResult matches_golden_icon(const Icon& icon) {
  const std::string golden = golden_dir() + "/icon_" + std::to_string(icon.size) + ".png";
  const char* update = std::getenv("KESTRIM_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::error_code error;
    std::filesystem::copy_file(icon_path(icon.size), golden,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess();
  }
  const Icon expected = load_png(golden);
  if (expected.size != icon.size) {
    return ::testing::AssertionFailure()
           << "no golden icon " << golden << " of " << icon.size << " pixels";
  }
  int differing = 0, first = -1;
  for (size_t i = 0; i < icon.rgb.size(); ++i) {
    if (icon.rgb[i] == expected.rgb[i]) continue;
    if (differing++ == 0) first = static_cast<int>(i);
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << golden << ", the first at (" << first % icon.size
         << ", " << first / icon.size << "); if the change is meant, run the test with "
         << "KESTRIM_UPDATE_GOLDEN=1 and look at the new icon";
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

// Each pixel of a reduced icon is one of the colours of its block in a
// larger icon of the same square of the picture.
int pixels_not_from_block(const Icon& small, const Icon& large) {
  const int f = large.size / small.size;
  int missing = 0;
  for (int y = 0; y < small.size; ++y)
    for (int x = 0; x < small.size; ++x) {
      bool found = false;
      for (int dy = 0; dy < f; ++dy)
        for (int dx = 0; dx < f; ++dx) found |= large.at(f * x + dx, f * y + dy) == small.at(x, y);
      missing += !found;
    }
  return missing;
}

TEST(DesktopIcons, EverySizeIsThePictureByAWholeFactor) {
  const std::set<uint32_t> colours = program_colours();
  std::map<int, Icon> icons;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const Icon icon = load_icon(size);
    ASSERT_EQ(icon.size, size) << "every size menus, task bars and software centres ask for";
    EXPECT_EQ(icon.transparent, 0) << "a square of the picture fills the icon";
    int mixed = 0;
    std::set<uint32_t> used;
    for (uint32_t c : icon.rgb) {
      mixed += !colours.count(c);
      used.insert(c);
    }
    EXPECT_EQ(mixed, 0) << "icon pixels in a colour the picture cannot have";
    // Even the smallest shows the face: its grey, its eyes' white and blue,
    // the cheeks' red and the outline's black.
    EXPECT_GE(used.size(), 5u);
    // 128 and 256 show the picture's own pixels; the sizes below choose
    // the colour of each block.
    if (size < 128) {
      EXPECT_TRUE(matches_golden_icon(icon));
    }
    icons[size] = icon;
  }
  // 256 is 128 doubled; 64 reduces 128 by 2 x 2 blocks.
  int not_doubled = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) not_doubled += icons[256].at(x, y) != icons[128].at(x / 2, y / 2);
  EXPECT_EQ(not_doubled, 0);
  EXPECT_EQ(pixels_not_from_block(icons[64], icons[128]), 0);
}

}  // namespace
