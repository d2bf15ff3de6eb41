// The picture reader on arbitrary contents of chip.map: the picture is put at
// (12, 50) exactly as the file's planes say when the file holds a whole block
// of the picture's own size, and the screen is left alone otherwise; nothing
// outside the picture's rectangle ever changes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/settings.h"
#include "fuzz_scratch.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "shell/shell.h"
#include "ui/main_screen.h"

namespace {

constexpr size_t kPlaneBytes = (CHIP_W + 7) / 8;
constexpr size_t kBlockBytes = 4 + CHIP_H * 4 * kPlaneBytes + 2;  // 12,566

bool enter_scratch_directory() {
  enter_fuzz_scratch_directory("chip");
  headless::install();
  headless::set_idle_limit_ms(uint64_t{1} << 62);
  std::memcpy(prog_name, "KESTRIM", 8);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  max_x = static_cast<int16_t>(getmaxx());  // as start-up sets them
  max_y = static_cast<int16_t>(getmaxy());
  return true;
}

uint8_t background(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) % 16); }

// The colour the file's planes give pixel (x, y) of the picture: intensity,
// red, green and blue planes in turn, leftmost pixel in bit 7.
uint8_t planes_colour(const uint8_t* block, int x, int y) {
  const uint8_t* row = block + 4 + size_t(y) * 4 * kPlaneBytes;
  uint8_t colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    const int bit = (row[plane * kPlaneBytes + x / 8] >> (7 - x % 8)) & 1;
    colour |= static_cast<uint8_t>(bit << (3 - plane));
  }
  return colour;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = enter_scratch_directory();
  (void)ready;
  headless::clear_records();
  write_fuzz_file("chip.map", data, size);

  static uint8_t before[SCREEN_W * SCREEN_H], expected[SCREEN_W * SCREEN_H];
  static bool painted = false;
  if (!painted) {
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) before[y * SCREEN_W + x] = background(x, y);
    painted = true;
  }
  uint8_t* pixels = framebuffer().pixels;
  std::memcpy(pixels, before, sizeof before);
  // The reader sets the whole screen as its viewport whatever was current.
  setviewport(300, 300, 400, 400, 1);

  load_chip_picture();

  std::memcpy(expected, before, sizeof before);
  const bool whole = size >= kBlockBytes && (data[0] | data[1] << 8) == CHIP_W - 1 &&
                     (data[2] | data[3] << 8) == CHIP_H - 1;
  if (whole) {
    for (int y = 0; y < CHIP_H; ++y)
      for (int x = 0; x < CHIP_W; ++x)
        expected[(CHIP_TOP + y) * SCREEN_W + CHIP_LEFT + x] = planes_colour(data, x, y);
  }
  if (std::memcmp(pixels, expected, sizeof expected) != 0) std::abort();
  if (!headless::stdout_text().empty()) std::abort();  // a picture that exists is no error
  return 0;
}
