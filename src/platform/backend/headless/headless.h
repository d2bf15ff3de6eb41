// The headless machine for tests: scripted keys and mouse states, a virtual
// clock advanced by delays, idle waits and polls, the framebuffer readable
// (tests/support/png writes it as a PNG), and records of standard output, commands run, tones
// and the words shown as text.
// Ending the program throws ProgramExit instead of ending the test process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shown_text.h"

namespace headless {

struct ProgramExit {
  int code;
};
// Thrown when the program waits for input after the script has run out and
// the idle limit of virtual time has passed, so a test never hangs.
struct ScriptExhausted {};

// Installs the headless backend and resets the machine: framebuffer, queues,
// records, virtual clock at 0, a display present, a mouse present.
void install();

// Script. Items are taken in order at the machine's event pumps (every poll of
// the keyboard or the mouse), and only while the console queue is empty: a key
// waits until the program has read the keys before it. A mouse item is applied
// alone in its pump, so a press and its release land in different polls.
// Every pump advances the virtual clock by 1 ms, so loops that poll without
// waiting still see time pass.
void keys(const std::string& text);  // ordinary characters
void key(uint8_t c);
void ext_key(uint8_t scan);  // 0 then scan code
// The pointer moves to (x, y) with these buttons held (bit 0 left, 1 right).
void mouse(int x, int y, int buttons);
void click(int x, int y, int buttons = 1);  // press at (x, y), then release
// Nothing new arrives until the virtual clock has advanced ms milliseconds,
// counted from the pump that finds the items before it all taken.
void wait_ms(uint64_t ms);
bool script_empty();

// Virtual time the program may spend waiting (pumps, idle waits, delays) with
// an empty script and no key unread before ScriptExhausted is thrown (default
// 5 minutes). advance_ms does not count as waiting.
void set_idle_limit_ms(uint64_t ms);
// Virtual milliseconds that one idle wait advances (default 10).
void set_idle_step_ms(uint64_t ms);
uint64_t now_ms();
void advance_ms(uint64_t ms);
// The time of day at virtual time 0 (default 12:00:00); it runs with the
// virtual clock.
void set_time_of_day_start(int hours, int minutes, int seconds);

void set_display_available(bool available);
void set_mouse_available(bool available);
// Commands: recorded always; run for real only when enabled (default off).
void set_run_commands(bool run);

struct Command {
  std::string program, argument;
};
const std::vector<Command>& commands();
// A tone still sounding has the duration up to now.
struct Tone {
  unsigned frequency;
  uint64_t start_ms, duration_ms;
};
const std::vector<Tone>& tones();
const std::string& stdout_text();
// The message boxes shown, each as "title: text".
const std::vector<std::string>& message_boxes();
// What the program said as text besides drawing it, in order.
struct Shown {
  ShownText kind;
  std::string text;
};
const std::vector<Shown>& shown_texts();
void clear_records();

// The picture as the screen shows it.
uint8_t pixel(int x, int y);
// RGB (0..255) of the pixel through the current palette.
uint32_t pixel_rgb(int x, int y);
// Number of pictures shown: presents that found the picture changed since the
// last one shown (presents of an unchanged picture are not counted).
uint64_t present_count();
// The pointer range last asked of the window (confine_pointer).
struct PointerBox {
  int min_x, min_y, max_x, max_y;
};
PointerBox confined_pointer();

}  // namespace headless
