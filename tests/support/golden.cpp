/*
 * Compares a rectangle of the headless screen with a stored PNG picture, or rewrites that picture
 * when KESTRIM_UPDATE_GOLDEN is 1. The whole-screen check goes through the rectangle check, which
 * copies the pixels row by row before it touches a picture file. A mismatch writes the actual
 * picture to a separate directory, and a later match or update removes it again.
 */
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/backend/headless/headless.h"
#include "platform/framebuffer.h"
#include "support/png/png_file.h"
#include "support/test_env.h"

namespace {

// The screen's rectangle as 0xRRGGBB values, row by row.
std::vector<uint32_t> screen_rgb(int x, int y, int w, int h) {
  std::vector<uint32_t> rgb(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) rgb[row * w + col] = headless::pixel_rgb(x + col, y + row);
  }
  return rgb;
}

std::string hex(uint32_t rgb) {
  char text[8];
  // The mask keeps the value to six digits, which fit the eight bytes with their closing null.
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
  return text;
}

}  // namespace

::testing::AssertionResult matches_golden_rect(const std::string& name, int x, int y, int w,
                                               int h) {
  // A rectangle may touch the edge: x + w can equal SCREEN_W because its last column is x + w - 1.
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > SCREEN_W || y + h > SCREEN_H) {
    return ::testing::AssertionFailure()
           << "rectangle " << x << "," << y << " " << w << "x" << h << " is not inside the screen";
  }
  const std::string golden = golden_dir() + "/" + name + ".png";
  const std::string actual_path = golden_actual_dir() + "/" + name + ".png";
  const std::vector<uint32_t> actual = screen_rgb(x, y, w, h);

  const char* update = std::getenv("KESTRIM_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    // With an error code the filesystem calls don't throw; a directory that could not be made
    // shows up as a failed write.
    std::error_code ec;
    std::filesystem::create_directories(golden_dir(), ec);
    if (!png::write_rgb(golden, actual, w, h)) {
      return ::testing::AssertionFailure() << "cannot write " << golden;
    }
    std::filesystem::remove(actual_path, ec);
    return ::testing::AssertionSuccess() << "wrote " << golden;
  }

  std::vector<uint32_t> expected;
  int gw = 0, gh = 0;
  std::ostringstream why;
  if (!png::read_rgb(golden, &expected, &gw, &gh)) {
    // Sizes are compared before pixels, since the loop below indexes both vectors by the actual
    // picture's length.
    why << "no golden picture " << golden;
  } else if (gw != w || gh != h) {
    why << golden << " is " << gw << "x" << gh << ", the screen part " << w << "x" << h;
  } else {
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
      if (actual[i] != expected[i]) {
        if (differing++ == 0) first = i;
      }
    }
    if (differing == 0) {
      std::error_code ec;
      std::filesystem::remove(actual_path, ec);
      return ::testing::AssertionSuccess();
    }
    // Turns the index back into screen coordinates: with w 10, x 100 and y 50, index 23 is (103,
    // 52).
    const int fx = static_cast<int>(first % w) + x, fy = static_cast<int>(first / w) + y;
    why << differing << " pixels differ from " << golden << "; the first at (" << fx << ", " << fy
        << "): " << hex(actual[first]) << " instead of " << hex(expected[first]);
  }
  std::error_code made;
  std::filesystem::create_directories(golden_actual_dir(), made);
  if (png::write_rgb(actual_path, actual, w, h)) {
    why << "; the actual picture is " << actual_path;
  } else {
    why << "; the actual picture could not be written to " << actual_path;
  }
  return ::testing::AssertionFailure() << why.str();
}

::testing::AssertionResult matches_golden(const std::string& name) {
  return matches_golden_rect(name, 0, 0, SCREEN_W, SCREEN_H);
}
