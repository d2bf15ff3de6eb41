// The desktop icons the build makes from the picture, 16 to 256 pixels: every
// size a whole factor of the picture, so each icon pixel shows a colour of the
// picture and nothing is blurred.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "support/png/png_file.h"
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
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!png::read_rgba(path, &rgba, &w, &h)) return icon;
  icon.size = w == h ? w : -1;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint8_t* p = &rgba[i];
    icon.transparent += p[3] != 255;
    icon.rgb.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
  }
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
