/*
 * Opens the graphics screen and paints the whole main screen on it. open_start_up_screen must
 * succeed first, because it sets max_x and max_y, from which the border and full-screen viewport
 * are worked out. draw_main_screen then paints from the back forward: border, panels, labels,
 * picture, windows and buttons, with positions taken from the window table or fixed for 640 x 480.
 * Two function pointers let other code act once the screen is drawn or when the picture file
 * cannot be opened.
 */
#include "ui/main_screen.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/buffer.h"
#include "common/settings.h"
#include "platform/bgi.h"
#include "platform/dos_files.h"
#include "platform/video_bios.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/text_output.h"
#include "ui/window_render.h"
#include "ui/window_table.h"

const char maker_line[] = "KESTRIM team 2026";

namespace {

void draw_border_hatch() {
  setlinestyle(USERBIT_LINE, 0x5555, NORM_WIDTH);
  setcolor(1);
  // Rows start one column apart in turn, so the dots of neighbouring rows
  // interleave.
  for (int i = 0; i <= 6; ++i) {
    const int s = i % 2 == 0 ? 1 : 0;
    // With max_x at 639, even rows run from 1 to 639 and odd rows from 0 to 638, so the dot
    // pattern shifts by one column without passing the screen's edge.
    moveto(s, i);
    lineto(max_x + s - 1, i);
    moveto(s, max_y - i);
    lineto(max_x + s - 1, max_y - i);
  }
  // The side bands start below the seven top rows and reach down to the first row of the bottom
  // band.
  for (int i = 0; i <= 6; ++i) {
    moveto(i, 7);
    lineto(i, max_y - 6);
    moveto(max_x - i, 7);
    lineto(max_x - i, max_y - 6);
  }
}

// A block whose header is not the picture's own size is not ours to put.
bool picture_header_fits(const uint8_t* block) {
  const ImageBlockSize size = image_block_size(block);
  return size.width == CHIP_W && size.height == CHIP_H;
}

void nothing() {}

}  // namespace

// Both pointers start at a function that does nothing, so they can be called without a null check.
void (*on_main_screen_drawn)() = nothing;
void (*on_chip_picture_missing)() = nothing;

bool open_start_up_screen() {
  // Fonts and driver are registered before initgraph, which can then use the linked-in copies; the
  // empty path names no directory for driver files.
  registerfarbgifont(&triplex_font_data);
  registerfarbgifont(&small_font_data);
  registerbgidriver(&egavga_driver_data);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  // The result is checked before the screen's size is asked for, so a failed start leaves max_x
  // and max_y as they were.
  if (graphresult() != grOk) return false;
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  set_start_up_palette();
  set_border_color(3);
  return true;
}

void set_start_up_palette() {
  // Colour parts run from 0 to 63, so 13 in all three gives a dark grey and 63 alone a full red.
  setrgbpalette(3, 13, 13, 13);
  setrgbpalette(ACTIVITY_COLOUR, 0, 0, 0);
  setrgbpalette(4, 63, 0, 0);
}

void set_border_color(uint8_t colour) { video_set_overscan(colour); }

void load_chip_picture() {
  // putimage counts from the viewport's corner, while the picture's place is given in screen
  // coordinates.
  full_screen_viewport();
  // This one size serves as the buffer's length and as the exact count that must be read, so the
  // file has to hold at least a full block for the picture's rectangle.
  const unsigned n = imagesize(CHIP_LEFT, CHIP_TOP, CHIP_RIGHT, CHIP_BOTTOM);
  FILE* f = dos_fopen(CHIP_PICTURE_FILE, "rb");
  if (f == nullptr) {
    on_chip_picture_missing();
    return;
  }
  // A short file, a foreign header or no buffer leaves the picture area as it
  // is: nothing is put from bytes that were never read.
  const ByteBuffer buffer = n >= 4 ? try_allocate(n) : nullptr;
  if (buffer) {
    if (std::fread(buffer.get(), 1, n, f) == n && picture_header_fits(buffer.get()))
      putimage(CHIP_LEFT, CHIP_TOP, buffer.get(), COPY_PUT);
  }
  std::fclose(f);
}

void draw_main_screen() {
  draw_border_hatch();
  // The dotted style is still current: both panels get dotted outlines.
  draw_window(win_table[SLOT_SCREEN_FRAME], SLOT_SCREEN_FRAME, 0);
  draw_window(win_table[SLOT_TITLE_BAR], SLOT_TITLE_BAR, 2);

  set_text_style(5);
  // No viewport is set here: these positions count from the one that drawing the title bar left
  // behind.
  shadow_text(4, 10, maker_line);
  shadow_text(510, 10, "Ver 1.0");
  setcolor(0);
  // PRINT_AS_SET takes colour and style as it finds them, so both are set just before the call.
  // Its last two arguments are y, then x.
  set_text_style(6);
  print_in_window("KESTRIM", win_table[SLOT_TITLE_BAR], PRINT_AS_SET, 8, 245);

  load_chip_picture();

  // Loading the picture may have run the missing-picture function, so the labels set their own
  // viewport and style again.
  full_screen_viewport();
  set_text_style(4);
  shadow_text(12, 408, "   Look word                      Help line for word");
  shadow_text(350, 200, "Input screen");
  shadow_text(245, 273, "System screen");
  shadow_text(496, 273, "Time");
  set_text_style(6);
  shadow_text(472, 343, "HO OM");

  draw_button(win_table[SLOT_EXIT_BUTTON], 0);

  for (int16_t slot : {SLOT_CONVERSATION, SLOT_INPUT, SLOT_LOOK_WORD, SLOT_HELP_LINE})
    draw_window(win_table[slot], slot, 1);
  draw_window(log_window, SLOT_SYSTEM, 1);
  draw_window(win_table[SLOT_TIME], SLOT_TIME, 1);
  draw_window(win_table[SLOT_FAREWELL_BOX], SLOT_FAREWELL_BOX, 0);

  for (int16_t slot : {SLOT_HELP_BUTTON, SLOT_WORD_BUTTON, SLOT_SAVE_BUTTON, SLOT_LOOK_BUTTON,
                       SLOT_SPEAKER_BUTTON, SLOT_SLEEP_BUTTON})
    draw_button(win_table[slot], 0);

  on_main_screen_drawn();

  // Lighting the button redraws its caption over the face, so it must follow draw_button, which
  // paints the face and a black caption whatever the state.
  if (sound_switch != 0) set_button_state(SLOT_SPEAKER_BUTTON, 1);
}
