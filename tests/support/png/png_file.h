// PNG files as the build-time tools and the tests write and read them: the
// headless machine's screen, a picture given as colours, and pictures read
// back to compare. What the program itself shows never goes through here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace png {

// w x h pixels as 0xRRGGBB values, row by row, written as an RGB PNG; false
// when the pixels are fewer than that or the file cannot be written.
bool write_rgb(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h);
// The same as RGBA bytes, four a pixel, written with their transparency.
bool write_rgba(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h);
// The headless machine's screen, 640 x 480, through its palette.
bool write_screen(const std::string& path);

// A PNG's pixels as 0xRRGGBB values (transparency dropped) or as RGBA bytes;
// false when it cannot be read.
bool read_rgb(const std::string& path, std::vector<uint32_t>* rgb, int* w, int* h);
bool read_rgba(const std::string& path, std::vector<uint8_t>* rgba, int* w, int* h);

}  // namespace png
