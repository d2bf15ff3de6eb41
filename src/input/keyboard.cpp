// Keyboard and clock box: the program's contact with the keys and the time
// of day. Nothing here waits for the user.
#include "input/keyboard.h"

#include <cstdio>

#include "common/starting_state.h"
#include "common/strings.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/platform.h"

int32_t last_clock_update{};
int16_t help_open{};
int16_t autosave_ticks = 0;

namespace {

void nothing() {}

// Ticks that must have passed since the last refresh before the next one.
constexpr int32_t CLOCK_INTERVAL = 18;
// The refresh count at which the next refresh saves (the 601st after a save).
constexpr int16_t AUTOSAVE_AT = 600;

// The farewell is started once; polls made while it runs must not start it again.
bool farewell_started = false;

// A request to end the program (the window closed, SIGINT, SIGTERM) takes the
// normal way out, so everything learned is saved, wherever the program waits.
void end_on_quit_request() {
  if (farewell_started || !platform_quit_requested()) return;
  farewell_started = true;
  on_quit_request();
}

// A program waiting for the user sleeps until the clock box's next refresh,
// not longer.
void wake_for_next_refresh() { platform_wake_at(clock_next_refresh_ms()); }

}  // namespace

void (*on_quit_request)() = nothing;
void (*on_autosave)() = nothing;

uint8_t poll_key(uint16_t* key) {
  // Between two beats of the platform no key, no tick and no event can have
  // come that the last look did not see.
  if (platform_poll_may_skip() && !console_key_waiting()) {
    platform_polls_skipped(1);
    *key = 0;
    return 0;
  }
  platform_poll_looked();
  end_on_quit_request();
  update_clock();
  int c = dos_direct_console_input();
  if (c < 0) {
    *key = 0;
    return 0;
  }
  if (c != 0) {
    *key = static_cast<uint16_t>(c);
    return static_cast<uint8_t>(c);
  }
  // An extended key arrives as 0 and then its scan code; both are taken now,
  // so no caller ever sees the bare 0.
  int scan_code = dos_direct_console_input();
  *key = scan_code < 0 ? 0 : static_cast<uint16_t>(scan_code << 8);
  return 0;
}

int16_t any_key_pressed() {
  uint16_t key = 0;
  poll_key(&key);
  return key != 0 ? -1 : 0;
}

bool clock_refresh_due() {
  // Wrapping difference: a clock that went backwards counts as no time passed.
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(clock_ticks()) -
                                         static_cast<uint32_t>(last_clock_update));
  if (elapsed <= CLOCK_INTERVAL) {
    wake_for_next_refresh();
    return false;
  }
  return true;
}

uint64_t clock_next_refresh_ms() { return tick_start_ms(last_clock_update + CLOCK_INTERVAL + 1); }

void clock_refreshed() {
  int16_t old = autosave_ticks;
  autosave_ticks = static_cast<int16_t>(autosave_ticks + 1);
  if (old == AUTOSAVE_AT) on_autosave();

  // Time spent drawing and saving does not count towards the next interval.
  last_clock_update = clock_ticks();
  wake_for_next_refresh();
}

void update_clock() {
  if (!clock_refresh_due()) return;

  int hours = 0, minutes = 0, seconds = 0;
  dos_time_of_day(&hours, &minutes, &seconds);
  char time_text[16];
  std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d", hours % 100, minutes % 100,
                seconds % 100);

  if (help_open == 0) {
    gotoxy(62, 20);
    console_write(time_text);
  } else {
    // The help panel leaves the time box in view; only the seconds are
    // rewritten, in place, at the cell where the full text has them.
    char seconds_text[8];
    copy_substring(seconds_text, time_text, 7, 2);
    gotoxy(68, 20);
    console_write(seconds_text);
  }
  console_write("\n");
  clock_refreshed();
}

void reset_keyboard_state() {
  last_clock_update = 0;
  help_open = 0;
  autosave_ticks = 0;
  farewell_started = false;
}

namespace {
const StartingState keyboard_start(reset_keyboard_state);
}  // namespace
