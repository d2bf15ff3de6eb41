// The PNG files the golden pictures, the guide's pictures and the icons are
// written and read as: what is written reads back pixel for pixel.
#include "support/png/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/screen.h"
#include "platform/backend/headless/headless.h"
#include "platform/framebuffer.h"
#include "support/test_env.h"

namespace {

TEST(PngFile, TheScreenReadsBackThroughItsPalette) {
  TestDir dir(false);
  // Every colour somewhere, one palette entry changed, corners apart.
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i)
    framebuffer().pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  framebuffer().palette[5] = {63, 21, 0};
  framebuffer().pixels[SCREEN_W * SCREEN_H - 1] = 5;
  ASSERT_TRUE(png::write_screen(dir.file("screen.png")));
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(png::read_rgb(dir.file("screen.png"), &rgb, &w, &h));
  ASSERT_EQ(w, SCREEN_W);
  ASSERT_EQ(h, SCREEN_H);
  EXPECT_EQ(rgb.back(), 0xFF5500u);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      ASSERT_EQ(rgb[y * SCREEN_W + x], headless::pixel_rgb(x, y)) << x << "," << y;
}

TEST(PngFile, RgbaKeepsItsTransparencyAndRowsApart) {
  TestDir dir(false);
  // 3 x 2: rows differ, so a row read with the wrong stride shows.
  const std::vector<uint8_t> rgba = {1, 2, 3, 255, 4, 5, 6, 0,   7, 8, 9, 128,
                                     9, 8, 7, 255, 6, 5, 4, 255, 3, 2, 1, 1};
  ASSERT_TRUE(png::write_rgba(dir.file("icon.png"), rgba, 3, 2));
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(png::read_rgba(dir.file("icon.png"), &back, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, rgba);
}

TEST(PngFile, WhatCannotBeWrittenOrReadSaysSo) {
  TestDir dir(false);
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  EXPECT_FALSE(png::write_screen(dir.file("no/such/dir/screen.png")));
  EXPECT_FALSE(png::write_rgb(dir.file("short.png"), std::vector<uint32_t>(5), 3, 2));
  EXPECT_FALSE(dir.exists("short.png"));
  EXPECT_FALSE(png::read_rgb(dir.file("missing.png"), &rgb, &w, &h));
  dir.write("text.png", "not a picture");
  EXPECT_FALSE(png::read_rgb(dir.file("text.png"), &rgb, &w, &h));
}

}  // namespace
