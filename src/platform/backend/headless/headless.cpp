/*
 * Runs the program against a scripted machine: tests queue keys, mouse states and waits, and the
 * platform's calls into the backend table feed them in, moving a virtual clock that no real time
 * touches. Each pump advances the clock, then hands over what is due, so script and time progress
 * only as the program polls, waits or sleeps. Output such as tones, commands and shown text is
 * recorded in the one shared Machine for tests to read. Install comes first, since it replaces
 * that Machine with its script and settings. A run may end by exception, on program exit or when
 * input runs out.
 */
#include "platform/backend/headless/headless.h"

#include <deque>

#include "platform/backend.h"
#include "platform/backend_install.h"
#include "platform/bgi.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/test_hooks.h"

namespace headless {
namespace {

// A loop that only polls still sees time pass, because every pump costs this much.
constexpr uint64_t PUMP_STEP_MS = 1;

// Only the fields of its kind count: code for both key kinds, x, y and buttons for MOUSE, ms for
// WAIT. The last two are filled in once a WAIT reaches the front.
struct Item {
  enum Kind { KEY, EXTENDED, MOUSE, WAIT } kind;
  uint8_t code = 0;
  int x = 0, y = 0, buttons = 0;
  uint64_t ms = 0;
  bool wait_started = false;
  uint64_t wait_until = 0;
};

struct Machine {
  std::deque<Item> script;
  uint64_t now = 0;
  // Virtual time spent waiting with nothing scripted and no key unread.
  uint64_t idle = 0;
  uint64_t idle_limit = 5 * 60 * 1000;
  uint64_t idle_step = 10;
  int day_start_seconds = 12 * 3600;
  bool display = true;
  bool run_commands = false;
  int buttons_held = 0;
  std::vector<Command> commands;
  std::vector<Tone> tones;
  bool tone_sounding = false;
  std::string out;
  std::vector<std::string> message_boxes;
  std::vector<Shown> shown;
  uint64_t presents = 0;
  // Framebuffer revision at the last counted present.
  uint64_t shown_revision = 0;
  PointerBox pointer_box = {0, 0, SCREEN_W - 1, SCREEN_H - 1};
};

Machine machine;

// The move goes first, so button events happen at the new position. Only changed buttons are sent:
// with 1 held and 3 scripted, just bit 2 is pressed.
void apply_mouse(const Item& item) {
  mouse_event_move(item.x, item.y);
  for (int bit : {1, 2, 4}) {
    const bool down = (item.buttons & bit) != 0;
    if (down != ((machine.buttons_held & bit) != 0)) mouse_event_button(bit, down);
  }
  machine.buttons_held = item.buttons;
}

// A key is handed over only once the console queue is empty, so the program reads one before the
// next arrives. A mouse item ends the pump, which keeps a press and its release in separate pumps.
void apply_script() {
  while (!machine.script.empty() && !console_key_waiting()) {
    Item& item = machine.script.front();
    switch (item.kind) {
      case Item::KEY: console_push_char(item.code); break;
      case Item::EXTENDED: console_push_extended(item.code); break;
      case Item::MOUSE:
        apply_mouse(item);
        machine.script.pop_front();
        machine.idle = 0;
        return;
      case Item::WAIT:
        // The wait is timed from when it reaches the front, not from when it was scripted: 50 ms
        // reached at 200 holds the script until 250.
        if (!item.wait_started) {
          item.wait_started = true;
          item.wait_until = machine.now + item.ms;
        }
        if (machine.now < item.wait_until) return;
        break;
    }
    machine.script.pop_front();
    machine.idle = 0;
  }
}

// The program waits for input that will never come: end the test instead of
// letting it spin. Time moved on by the test itself (advance_ms) is not
// waiting.
void count_waiting(uint64_t ms) {
  // A pending WAIT is still script, so a long scripted wait never counts as idle.
  if (!machine.script.empty() || console_key_waiting()) {
    machine.idle = 0;
    return;
  }
  machine.idle += ms;
  if (machine.idle > machine.idle_limit) throw ScriptExhausted{};
}

bool backend_open_display() { return machine.display; }
void backend_close_display() {}

// The clock moves before the script is looked at, so a wait ending at this millisecond is released
// in this pump.
void backend_pump() {
  machine.now += PUMP_STEP_MS;
  apply_script();
  count_waiting(PUMP_STEP_MS);
}

void backend_present() {
  const uint64_t revision = framebuffer().revision;
  if (revision == machine.shown_revision) return;
  machine.shown_revision = revision;
  ++machine.presents;
}

// The requested time is ignored; each wait lasts idle_step. The script is not fed here but at the
// next pump.
void backend_idle_wait(int) {
  backend_present();
  machine.now += machine.idle_step;
  count_waiting(machine.idle_step);
}

uint64_t backend_now_ms() { return machine.now; }

void backend_sleep_ms(unsigned ms) {
  backend_present();
  machine.now += ms;
  count_waiting(ms);
}

// A new tone closes the sounding one, and 0 only closes: 1000 Hz at 50 ms, then 0 at 150, leaves
// one record lasting 100 ms.
void backend_tone(unsigned frequency) {
  if (machine.tone_sounding) {
    Tone& last = machine.tones.back();
    last.duration_ms = machine.now - last.start_ms;
    machine.tone_sounding = false;
  }
  if (frequency != 0) {
    machine.tones.push_back({frequency, machine.now, 0});
    machine.tone_sounding = true;
  }
}

void backend_confine_pointer(int min_x, int min_y, int max_x, int max_y) {
  machine.pointer_box = {min_x, min_y, max_x, max_y};
}

// Recorded in both modes; false then lets the platform start the command for real.
bool backend_intercept_command(const char* program, const char* argument, int* status) {
  machine.commands.push_back({program ? program : "", argument ? argument : ""});
  if (machine.run_commands) return false;
  if (status) *status = 0;
  return true;
}

// Commands not run for real are all carried out here, as records.
bool backend_serves_command(const char*) { return !machine.run_commands; }

void backend_record_stdout(const char* text) { machine.out += text; }

void backend_exit(int code) { throw ProgramExit{code}; }

void backend_message_box(const char* title, const char* text) {
  machine.message_boxes.push_back(std::string(title) + ": " + text);
}

void backend_shown_text(ShownText kind, const char* text) { machine.shown.push_back({kind, text}); }

bool backend_display_available() { return machine.display; }

void backend_time_of_day(int* hours, int* minutes, int* seconds) {
  const uint64_t day = 24 * 3600;
  // The modulo wraps past midnight. Starting at 43200 s (noon), 3661000 ms later gives 46861 s,
  // which is 13:01:01.
  const uint64_t t = (static_cast<uint64_t>(machine.day_start_seconds) + machine.now / 1000) % day;
  *hours = static_cast<int>(t / 3600);
  *minutes = static_cast<int>(t / 60 % 60);
  *seconds = static_cast<int>(t % 60);
}

// Designated initializers must keep the order of Backend's members. With beats left false, every
// poll looks at the clock that polls themselves move.
const Backend backend = {
    .open_display = backend_open_display,
    .close_display = backend_close_display,
    .pump = backend_pump,
    .present = backend_present,
    .idle_wait = backend_idle_wait,
    .now_ms = backend_now_ms,
    .sleep_ms = backend_sleep_ms,
    .tone = backend_tone,
    .confine_pointer = backend_confine_pointer,
    .intercept_command = backend_intercept_command,
    .serves_command = backend_serves_command,
    .record_stdout = backend_record_stdout,
    .exit = backend_exit,
    .display_available = backend_display_available,
    .time_of_day = backend_time_of_day,
    .message_box = backend_message_box,
    .shown_text = backend_shown_text,
};

void push(Item item) { machine.script.push_back(item); }

}  // namespace

void install() {
  platform_install_backend(&backend);
  machine = Machine{};
  // What was drawn before installing is not counted as a present.
  machine.shown_revision = framebuffer().revision;
  mouse_set_available(true);
}

void keys(const std::string& text) {
  for (char c : text) key(static_cast<uint8_t>(c));
}
void key(uint8_t c) { push({.kind = Item::KEY, .code = c}); }
void ext_key(uint8_t scan) { push({.kind = Item::EXTENDED, .code = scan}); }
// buttons is the full set held from now on, not a change to it.
void mouse(int x, int y, int buttons) {
  push({.kind = Item::MOUSE, .x = x, .y = y, .buttons = buttons});
}
void click(int x, int y, int buttons) {
  mouse(x, y, buttons);
  mouse(x, y, 0);
}
void wait_ms(uint64_t ms) { push({.kind = Item::WAIT, .ms = ms}); }
bool script_empty() { return machine.script.empty(); }

void set_idle_limit_ms(uint64_t ms) { machine.idle_limit = ms; }
void set_idle_step_ms(uint64_t ms) { machine.idle_step = ms; }
uint64_t now_ms() { return machine.now; }
void advance_ms(uint64_t ms) { machine.now += ms; }
void set_time_of_day_start(int hours, int minutes, int seconds) {
  machine.day_start_seconds = hours * 3600 + minutes * 60 + seconds;
}

void set_display_available(bool available) { machine.display = available; }
void set_mouse_available(bool available) { mouse_set_available(available); }
void set_run_commands(bool run) { machine.run_commands = run; }

const std::vector<Command>& commands() { return machine.commands; }
// A tone still sounding is given its length so far and goes on sounding, so a later call may
// report it longer.
const std::vector<Tone>& tones() {
  if (machine.tone_sounding) {
    Tone& last = machine.tones.back();
    last.duration_ms = machine.now - last.start_ms;
  }
  return machine.tones;
}
const std::string& stdout_text() { return machine.out; }
const std::vector<std::string>& message_boxes() { return machine.message_boxes; }
const std::vector<Shown>& shown_texts() { return machine.shown; }
void clear_records() {
  machine.commands.clear();
  machine.tones.clear();
  // The flag must fall with the list, as closing a tone takes the last record. The script, clock
  // and settings stay.
  machine.tone_sounding = false;
  machine.out.clear();
  machine.message_boxes.clear();
  machine.shown.clear();
  machine.presents = 0;
}

// Outside the screen the result is 0, the same as colour index 0.
uint8_t pixel(int x, int y) {
  if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
  return framebuffer().pixels[y * SCREEN_W + x];
}

uint32_t pixel_rgb(int x, int y) {
  const Rgb63 c = framebuffer().palette[pixel(x, y) & 0x0F];
  return (static_cast<uint32_t>(rgb63_to_255(c.r)) << 16) |
         (static_cast<uint32_t>(rgb63_to_255(c.g)) << 8) | rgb63_to_255(c.b);
}

uint64_t present_count() { return machine.presents; }
PointerBox confined_pointer() { return machine.pointer_box; }

}  // namespace headless
