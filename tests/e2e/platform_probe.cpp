// A small program on the real window for testing the platform from outside:
// it reports the display combination, opens graphics with a pattern of the
// sixteen colours in vertical stripes 40 pixels wide, and then echoes every
// byte the console delivers ("key N") and every change of the mouse driver's
// reading ("mouse BUTTONS X Y") on standard output, until it is asked to end
// ("quit", exit code 0). Some keys also do something: b draws a yellow square
// at (300, 200)..(309, 209), p turns palette entry 1 red, r confines the
// pointer to (100, 50)..(199, 149), t sounds 1000 Hz for 300 ms, f fades
// palette entry 2 in sixteen writes and reports how long that took
// ("fade MS"), z pauses for ten minutes ("pausing", then "paused"), m shows a
// message box that goes by itself in 300 ms ("box gone"), n one that waits a
// minute for an answer ("box shown", then "box gone").
//
//   platform_probe [--mouse-every MS] [--border COLOUR] [--hide-pointer]
//
// --mouse-every reads the mouse driver only every MS milliseconds, so a click
// can come and go between two reads.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/backend/sdl/message_box.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend_install.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"

namespace {

// One line of the probe's report.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

void draw_stripes() {
  for (int colour = 0; colour < 16; ++colour) {
    setfillstyle(SOLID_FILL, colour);
    bar(colour * 40, 0, colour * 40 + 39, getmaxy());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int mouse_every_ms = 0;
  int border = -1;
  bool show_pointer = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--mouse-every") && i + 1 < argc) {
      mouse_every_ms = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--border") && i + 1 < argc) {
      border = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--hide-pointer")) {
      show_pointer = false;
    }
  }

  platform_install_backend(sdl_backend());
  platform_install_signal_handlers();
  const int display = video_display_combination();
  say("display 0x%02X\n", display);
  if (display == 0) platform_exit(1);

  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  if (!graphics_open()) {
    say("no graphics\n");
    platform_exit(2);
  }
  draw_stripes();
  if (border >= 0) video_set_overscan(static_cast<uint8_t>(border));
  int buttons = 0;
  say("mouse driver %d\n", mouse_driver_reset(&buttons) != 0);
  if (show_pointer) mouse_driver_show();
  platform_present();
  say("ready\n");

  const uint64_t start = platform_backend().now_ms();
  uint64_t last_mouse_read = start;
  int shown_buttons = -1, shown_x = -1, shown_y = -1;
  while (!platform_quit_requested()) {
    const int c = dos_direct_console_input();
    if (c >= 0) {
      if (c == 'b') {
        setfillstyle(SOLID_FILL, 14);
        bar(300, 200, 309, 209);
      } else if (c == 'p') {
        setrgbpalette(1, 63, 0, 0);
      } else if (c == 'r') {
        mouse_driver_hrange(100, 199);
        mouse_driver_vrange(50, 149);
      } else if (c == 'f') {
        const uint64_t start_fade = platform_backend().now_ms();
        for (int v = 63; v > 0; v -= 4) setrgbpalette(2, 0, v, 0);
        say("fade %d\n", static_cast<int>(platform_backend().now_ms() - start_fade));
      } else if (c == 'z') {
        say("pausing\n");
        delay(600000);
        say("paused\n");
      } else if (c == 'm') {
        show_message_box("KESTRIM", "A box that goes by itself.", 300);
        say("box gone\n");
      } else if (c == 'n') {
        say("box shown\n");
        show_message_box("KESTRIM", "A box that waits.\n\nIt goes when it is answered.", 60000);
        say("box gone\n");
      } else if (c == 't') {
        sound(1000);
        delay(300);
        nosound();
      }
      say("key %d\n", c);
      continue;
    }
    const uint64_t now = platform_backend().now_ms();
    if (now - last_mouse_read >= static_cast<uint64_t>(mouse_every_ms)) {
      last_mouse_read = now;
      int b = 0, x = 0, y = 0;
      mouse_driver_read(&b, &x, &y);
      if (b != shown_buttons || x != shown_x || y != shown_y) {
        say("mouse %d %d %d\n", b, x, y);
        shown_buttons = b;
        shown_x = x;
        shown_y = y;
      }
    }
    // The next read is due then, however quiet the window is meanwhile.
    if (mouse_every_ms > 0)
      platform_wake_at(last_mouse_read + static_cast<uint64_t>(mouse_every_ms));
    platform_idle_wait();
  }
  say("quit\n");
  closegraph();
  platform_exit(0);
}
