// The headless machine for tests: scripted keys and mouse states, a virtual
// clock advanced by delays, idle waits and polls, the framebuffer readable
// and dumpable as PNG, and records of standard output, commands run and tones.
// Ending the program throws ProgramExit instead of ending the test process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// Script. Items are taken one at a time, whenever the console queue is empty,
// at the machine's event pumps (every poll of the keyboard).
void keys(const std::string& text);  // ordinary characters
void key(uint8_t c);
void ext_key(uint8_t scan);  // 0 then scan code
// The pointer moves to (x, y) with these buttons held (bit 0 left, 1 right).
void mouse(int x, int y, int buttons);
void click(int x, int y, int buttons = 1);  // press at (x, y), then release
// Nothing new arrives until the virtual clock has advanced ms milliseconds.
void wait_ms(uint64_t ms);
bool script_empty();

// Virtual time the program may spend waiting with an empty script before
// ScriptExhausted is thrown (default 5 minutes).
void set_idle_limit_ms(uint64_t ms);
// Virtual milliseconds that one idle wait advances (default 10).
void set_idle_step_ms(uint64_t ms);
uint64_t now_ms();
void advance_ms(uint64_t ms);

void set_display_available(bool available);
void set_mouse_available(bool available);
// Commands: recorded always; run for real only when enabled (default off).
void set_run_commands(bool run);

struct Command {
  std::string program, argument;
};
const std::vector<Command>& commands();
struct Tone {
  unsigned frequency;
  uint64_t start_ms, duration_ms;
};
const std::vector<Tone>& tones();
const std::string& stdout_text();
void clear_records();

// The picture as the screen shows it.
uint8_t pixel(int x, int y);
// RGB (0..255) of the pixel through the current palette.
uint32_t pixel_rgb(int x, int y);
// Writes the screen as a 640 x 480 RGB PNG; false on failure.
bool save_png(const std::string& path);
// Number of presents the backend was asked for (each shown picture).
uint64_t present_count();

}  // namespace headless
