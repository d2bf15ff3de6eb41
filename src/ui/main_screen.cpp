#include "ui/main_screen.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/settings.h"
#include "platform/bgi.h"
#include "platform/dos_files.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/text_output.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

const char maker_line[] = "KESTRIM team 2026";

namespace {

// The picture's place on the screen, edges inclusive: 155 x 157 pixels.
constexpr int CHIP_LEFT = 12, CHIP_TOP = 50, CHIP_RIGHT = 166, CHIP_BOTTOM = 206;

void draw_border_hatch() {
  setlinestyle(USERBIT_LINE, 0x5555, NORM_WIDTH);
  setcolor(1);
  // Rows start one column apart in turn, so the dots of neighbouring rows
  // interleave.
  for (int i = 0; i <= 6; ++i) {
    const int s = i % 2 == 0 ? 1 : 0;
    moveto(s, i);
    lineto(max_x + s - 1, i);
    moveto(s, max_y - i);
    lineto(max_x + s - 1, max_y - i);
  }
  for (int i = 0; i <= 6; ++i) {
    moveto(i, 7);
    lineto(i, max_y - 6);
    moveto(max_x - i, 7);
    lineto(max_x - i, max_y - 6);
  }
}

// A block whose header is not the picture's own size is not ours to put.
bool picture_header_fits(const uint8_t* block) {
  const int w1 = block[0] | block[1] << 8;
  const int h1 = block[2] | block[3] << 8;
  return w1 == CHIP_RIGHT - CHIP_LEFT && h1 == CHIP_BOTTOM - CHIP_TOP;
}

}  // namespace

void load_chip_picture() {
  full_screen_viewport();
  const unsigned n = imagesize(CHIP_LEFT, CHIP_TOP, CHIP_RIGHT, CHIP_BOTTOM);
  FILE* f = dos_fopen("chip.map", "rb");
  if (f == nullptr) {
    if (on_chip_picture_missing) on_chip_picture_missing();
    return;
  }
  // A short file, a foreign header or no buffer leaves the picture area as it
  // is: nothing is put from bytes that were never read.
  uint8_t* buffer = n >= 4 ? static_cast<uint8_t*>(std::malloc(n)) : nullptr;
  if (buffer != nullptr) {
    if (std::fread(buffer, 1, n, f) == n && picture_header_fits(buffer))
      putimage(CHIP_LEFT, CHIP_TOP, buffer, COPY_PUT);
    std::free(buffer);
  }
  std::fclose(f);
}

void draw_main_screen() {
  draw_border_hatch();
  // The dotted style is still current: both panels get dotted outlines.
  draw_window(win_table[0], 0, 0);
  draw_window(win_table[2], 2, 2);

  set_text_style(5);
  shadow_text(4, 10, maker_line);
  shadow_text(510, 10, "Ver 1.0");
  setcolor(0);
  set_text_style(6);
  print_in_window("KESTRIM", win_table[2], 2, 8, 245);

  load_chip_picture();

  full_screen_viewport();
  set_text_style(4);
  shadow_text(12, 408, "   Look word                      Help line for word");
  shadow_text(350, 200, "Input screen");
  shadow_text(245, 273, "System screen");
  shadow_text(496, 273, "Time");
  set_text_style(6);
  shadow_text(472, 343, "HO OM");

  draw_button(win_table[15], 0);

  draw_window(win_table[1], 1, 1);
  draw_window(win_table[6], 6, 1);
  draw_window(win_table[7], 7, 1);
  draw_window(win_table[9], 9, 1);
  draw_window(log_window, 11, 1);
  draw_window(win_table[13], 13, 1);
  draw_window(win_table[14], 14, 0);

  for (int16_t slot : {3, 4, 5, 8, 10, 12}) draw_button(win_table[slot], 0);

  if (on_main_screen_drawn) on_main_screen_drawn();

  if (sound_switch != 0) set_button_state(10, 1);
}
