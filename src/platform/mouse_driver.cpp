#include "platform/mouse_driver.h"

#include <algorithm>
#include <cstdint>

#include "common/starting_state.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"

namespace {

// How long a press that no read has taken is kept. A program that waits for
// the mouse reads it within an idle step of the press; one that is busy
// (dreaming, twinkling, speaking) has not asked for clicks, and a press kept
// longer would act later on whatever the pointer has moved to since.
constexpr uint64_t PRESS_KEPT_MS = 100;

// Every member of the installed backend is set (its default where it gave
// none), the clock too.
uint64_t driver_now_ms() { return platform_backend().now_ms(); }

struct MouseState {
  bool available = true;
  // Drivers keep a show counter: the pointer is visible at 0, each hide
  // takes it further below.
  int show_counter = -1;
  int x = SCREEN_W / 2, y = SCREEN_H / 2;
  int held = 0;
  // Presses since the last read, so a click that comes and goes between two
  // reads is still seen, with where and when the last of them happened.
  int pressed = 0;
  int press_x = 0, press_y = 0;
  uint64_t press_ms = 0;
  MouseRange range = {0, SCREEN_W - 1, 0, SCREEN_H - 1};
};

MouseState mouse;

void clamp_position() {
  mouse.x = std::clamp(mouse.x, mouse.range.min_x, mouse.range.max_x);
  mouse.y = std::clamp(mouse.y, mouse.range.min_y, mouse.range.max_y);
}

void confine_real_pointer() {
  platform_backend().confine_pointer(mouse.range.min_x, mouse.range.min_y, mouse.range.max_x,
                                     mouse.range.max_y);
}

}  // namespace

void mouse_driver_power_on() {
  const bool available = mouse.available;
  mouse = MouseState{};
  mouse.available = available;
}

namespace {
const StartingState mouse_driver_start(mouse_driver_power_on);
}  // namespace

int mouse_driver_reset(int* buttons) {
  if (!mouse.available) {
    if (buttons) *buttons = 0;
    return 0;
  }
  const int x = mouse.x, y = mouse.y, held = mouse.held;
  mouse_driver_power_on();
  // The pointer itself stays where the user left it; only the driver's
  // settings start again.
  mouse.x = x;
  mouse.y = y;
  mouse.held = held;
  confine_real_pointer();
  if (buttons) *buttons = 2;
  return 0xFFFF;
}

void mouse_driver_show() {
  if (mouse.show_counter >= 0) return;
  ++mouse.show_counter;
  platform_pointer_shown_or_hidden();
}

void mouse_driver_hide() {
  --mouse.show_counter;
  platform_pointer_shown_or_hidden();
}

void mouse_driver_read(int* buttons, int* x, int* y) {
  // The driver's state follows the pointer between reads; here the window's
  // events are taken in.
  platform_pump();
  clamp_position();
  if (mouse.pressed && driver_now_ms() - mouse.press_ms > PRESS_KEPT_MS) mouse.pressed = 0;
  // A press is reported where it happened: the pointer may have moved on
  // before this read.
  const bool latched = mouse.pressed != 0;
  const int px =
      latched ? std::clamp(mouse.press_x, mouse.range.min_x, mouse.range.max_x) : mouse.x;
  const int py =
      latched ? std::clamp(mouse.press_y, mouse.range.min_y, mouse.range.max_y) : mouse.y;
  if (buttons) *buttons = mouse.held | mouse.pressed;
  if (x) *x = px;
  if (y) *y = py;
  mouse.pressed = 0;
}

void mouse_driver_hrange(int min_x, int max_x) {
  if (min_x > max_x) std::swap(min_x, max_x);
  mouse.range.min_x = min_x;
  mouse.range.max_x = max_x;
  clamp_position();
  confine_real_pointer();
}

void mouse_driver_vrange(int min_y, int max_y) {
  if (min_y > max_y) std::swap(min_y, max_y);
  mouse.range.min_y = min_y;
  mouse.range.max_y = max_y;
  clamp_position();
  confine_real_pointer();
}

bool mouse_driver_visible() { return mouse.available && mouse.show_counter == 0; }

void mouse_event_move(int x, int y) {
  mouse.x = x;
  mouse.y = y;
  clamp_position();
}

void mouse_event_button(int button_bit, bool down) {
  if (down) {
    mouse.held |= button_bit;
    mouse.pressed |= button_bit;
    mouse.press_x = mouse.x;
    mouse.press_y = mouse.y;
    mouse.press_ms = driver_now_ms();
  } else {
    mouse.held &= ~button_bit;
  }
}

void mouse_set_available(bool available) { mouse.available = available; }

MouseRange mouse_driver_range() { return mouse.range; }
