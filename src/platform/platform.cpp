#include "platform/platform.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "common/starting_state.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/shown_text.h"
#include "platform/steady_clock.h"

namespace {

// The defaults of a backend's missing members: no display and no devices,
// the process's own clock, sleeps and exit.
bool no_display() { return false; }
void nothing() {}
void plain_sleep_ms(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void silent(unsigned) {}
void no_pointer(int, int, int, int) {}
bool run_for_real(const char*, const char*, int*) { return false; }
bool serves_none(const char*) { return false; }
void not_recorded(const char*) {}
void plain_exit(int code) { std::exit(code); }
void no_message_box(const char*, const char*) {}
void not_said(ShownText, const char*) {}
void system_time_of_day(int* hours, int* minutes, int* seconds) {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  *hours = local.tm_hour;
  *minutes = local.tm_min;
  *seconds = local.tm_sec;
}

Backend with_defaults(const Backend& b);

const Backend* given = nullptr;
// Until a backend is chosen (tools, early start-up) the machine is the plain one.
Backend current_backend = with_defaults(Backend{});
const Backend* current = &current_backend;

// The installed backend's own sleep, for a backend without an idle wait.
void sleep_for_idle(int ms) {
  if (ms > 0) current_backend.sleep_ms(static_cast<unsigned>(ms));
}

Backend with_defaults(const Backend& b) {
  Backend filled = b;
  if (!filled.open_display) filled.open_display = no_display;
  if (!filled.close_display) filled.close_display = nothing;
  if (!filled.pump) filled.pump = nothing;
  if (!filled.present) filled.present = nothing;
  if (!filled.now_ms) filled.now_ms = steady_now_ms;
  if (!filled.sleep_ms) filled.sleep_ms = plain_sleep_ms;
  if (!filled.idle_wait) filled.idle_wait = sleep_for_idle;
  if (!filled.tone) filled.tone = silent;
  if (!filled.confine_pointer) filled.confine_pointer = no_pointer;
  if (!filled.intercept_command) filled.intercept_command = run_for_real;
  if (!filled.serves_command) filled.serves_command = serves_none;
  if (!filled.record_stdout) filled.record_stdout = not_recorded;
  if (!filled.exit) filled.exit = plain_exit;
  // A backend that cannot open a display has none.
  if (!filled.display_available)
    filled.display_available = b.open_display ? [] { return true; } : no_display;
  if (!filled.time_of_day) filled.time_of_day = system_time_of_day;
  if (!filled.message_box) filled.message_box = no_message_box;
  if (!filled.message_box_beside) filled.message_box_beside = filled.message_box;
  if (!filled.shown_text) filled.shown_text = not_said;
  return filled;
}

bool pumped_once = false;
uint64_t last_pump_ms = 0;
uint64_t last_presented_revision = 0;
// The clock as last read, and whether no pump has used that reading yet.
uint64_t last_read_ms = 0;
bool reading_fresh = false;

// Polls that looked since the program last waited; past this many, the loop
// polls without pause and the beat takes over.
constexpr int POLLS_BEFORE_BEAT = 1000;
constexpr auto BEAT_INTERVAL = std::chrono::milliseconds(1);
int polls_without_wait = 0;
// Asked for by the program's thread, seen by the beat's.
std::atomic<bool> beat_wanted{false};
bool beat_thread_started = false;

// The beat's own thread: asleep while no loop polls without pause, else
// waking once a millisecond to tell the next poll to look. It touches nothing
// but these flags, so it may simply be left behind when the process ends.
void beat_loop() {
  for (;;) {
    beat_wanted.wait(false, std::memory_order_acquire);
    while (beat_wanted.load(std::memory_order_acquire)) {
      std::this_thread::sleep_for(BEAT_INTERVAL);
      platform_beat::look.store(true, std::memory_order_relaxed);
    }
  }
}

void start_beat() {
  if (!beat_thread_started) {
    try {
      std::thread(beat_loop).detach();
    } catch (const std::system_error&) {
      // Without a thread every poll looks, as it would on any machine.
      polls_without_wait = INT32_MIN;
      return;
    }
    beat_thread_started = true;
  }
  beat_wanted.store(true, std::memory_order_release);
  beat_wanted.notify_one();
}

// The beat counted in polls, where it has no thread: the polls a run is
// given, halved or doubled at each look so that a run lasts about a beat of
// the clock the looks read anyway.
constexpr uint32_t MOST_POLLS_IN_A_RUN = 1u << 24;
// The window's runs are ended by the beat's thread, or after this many polls
// (a few hundredths of a second) should that thread be kept from running.
constexpr uint32_t POLLS_UNTIL_THE_BEAT = 1u << 24;
bool counted_beat_runs = false;
uint32_t polls_in_a_run = 1;
uint64_t run_started_ms = 0;

uint32_t next_run_polls() {
  const uint64_t now = last_read_ms;
  if (now == run_started_ms) {
    polls_in_a_run = std::min(polls_in_a_run * 2, MOST_POLLS_IN_A_RUN);
  } else if (now - run_started_ms > static_cast<uint64_t>(BEAT_INTERVAL.count())) {
    polls_in_a_run = std::max(polls_in_a_run / 2, 1u);
  }
  run_started_ms = now;
  return polls_in_a_run;
}

// A wait ends the run of polls: the beat stops and the next poll looks.
void stop_beat() {
  polls_without_wait = 0;
  counted_beat_runs = false;
  polls_in_a_run = 1;
  if (beat_wanted.load(std::memory_order_relaxed)) {
    beat_wanted.store(false, std::memory_order_release);
  }
  platform_beat::look.store(true, std::memory_order_relaxed);
  platform_beat::polls_left = 0;
}

std::atomic<bool> quit_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");
// The program ends because its display went away; the hook's own work may run
// into the lost display again, and is run once.
bool ending_without_display = false;

// How long a loop that found nothing to do lets the process sleep at most. A
// key, a click or a window event wakes it at once, a picture waiting for the
// display and the program's own next task (platform_wake_at) sooner; each
// wake costs processor time.
constexpr int IDLE_WAIT_MS = 500;
// A backend whose waits end on every event sleeps up to the next task, or
// this long when none is set.
constexpr int EVENT_WAIT_MS = 5000;
uint64_t wake_at_ms = 0;

// Right after the pointer was hidden or shown the program may not be done
// with it: it shows the pointer again a step at a time as it reads the mouse
// (after drawing that hid it), so the next few waits are short.
constexpr int SETTLING_WAIT_MS = 20;
bool pointer_settling = false;

// The idle wait up to the program's next task, when that lies ahead.
int idle_wait_ms() {
  if (pointer_settling) {
    pointer_settling = false;
    return SETTLING_WAIT_MS;
  }
  const int longest = current->waits_end_on_every_event ? EVENT_WAIT_MS : IDLE_WAIT_MS;
  if (wake_at_ms == 0) return longest;
  const uint64_t now = current->now_ms();
  if (wake_at_ms <= now) return IDLE_WAIT_MS;
  return static_cast<int>(std::min<uint64_t>(longest, wake_at_ms - now));
}

// The signal that asked, for a front end that tells it in its exit status.
std::atomic<int> quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler sets it");
void on_quit_signal(int sig) {
  quit_signal.store(sig, std::memory_order_relaxed);
  quit_requested.store(true, std::memory_order_relaxed);
}
void on_broken_pipe(int) {}

void nothing_lost(const char*) {}

}  // namespace

void (*on_display_lost)(const char* what) = nothing_lost;
void (*on_save_request)() = nothing;

namespace platform_beat {
std::atomic<bool> look{true};
uint32_t polls_left = 0;
}  // namespace platform_beat

void platform_use_backend(const Backend* backend) {
  // Copied first: the record handed in may be the one installed now.
  const Backend chosen = backend ? *backend : Backend{};
  given = backend;
  current_backend = with_defaults(chosen);
  pumped_once = false;
  last_pump_ms = 0;
  last_presented_revision = 0;
  reading_fresh = false;
  wake_at_ms = 0;
  pointer_settling = false;
  stop_beat();
}

void platform_wake_at(uint64_t ms) { wake_at_ms = ms; }
void platform_pointer_shown_or_hidden() { pointer_settling = true; }

uint64_t platform_now_ms() {
  last_read_ms = current->now_ms();
  reading_fresh = true;
  return last_read_ms;
}

void platform_poll_looked() {
  if (!current->beats) return;
  if (current->beats_by_count) {
    if (counted_beat_runs) {
      platform_beat::polls_left = next_run_polls();
      platform_beat::look.store(false, std::memory_order_relaxed);
    } else if (++polls_without_wait >= POLLS_BEFORE_BEAT) {
      counted_beat_runs = true;
      run_started_ms = last_read_ms;
    }
  } else if (beat_wanted.load(std::memory_order_relaxed)) {
    platform_beat::polls_left = POLLS_UNTIL_THE_BEAT;
    platform_beat::look.store(false, std::memory_order_relaxed);
  } else if (++polls_without_wait >= POLLS_BEFORE_BEAT) {
    start_beat();
  }
}

const Backend& platform_backend() { return *current; }
const Backend* platform_installed_backend() { return given; }

void platform_pump() {
  const uint64_t now = reading_fresh ? last_read_ms : current->now_ms();
  reading_fresh = false;
  if (pumped_once && now == last_pump_ms) return;
  pumped_once = true;
  last_pump_ms = now;
  current->pump();
}

void platform_present() {
  last_presented_revision = framebuffer().revision;
  current->present();
}

void platform_idle_wait() {
  stop_beat();
  if (framebuffer().revision != last_presented_revision) platform_present();
  current->idle_wait(idle_wait_ms());
}

void platform_sleep_ms(unsigned ms) {
  stop_beat();
  current->sleep_ms(ms);
}

bool platform_quit_requested() { return quit_requested.load(std::memory_order_relaxed); }
void platform_request_quit() { quit_requested.store(true, std::memory_order_relaxed); }
int platform_quit_signal() { return quit_signal.load(std::memory_order_relaxed); }
void platform_clear_quit() {
  quit_requested.store(false, std::memory_order_relaxed);
  quit_signal.store(0, std::memory_order_relaxed);
  ending_without_display = false;
}

namespace {
const StartingState quit_start(platform_clear_quit);
}  // namespace

void platform_install_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that blocks (an open that waits for a partner, a
  // write to a full pipe) returns with EINTR instead of swallowing the
  // request, so the program gets back to a poll that notices it.
  action.sa_flags = 0;
  // Ctrl+C, a kill, the terminal closing (or the user logging out) and
  // Ctrl+\ all end the program through its farewell, which saves.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
  // Output to a pipe whose reader is gone fails with EPIPE rather than
  // killing the program before it saves. A caught signal, unlike an ignored
  // one, is back to its default in the commands the program starts.
  struct sigaction pipe_action = {};
  pipe_action.sa_handler = on_broken_pipe;
  sigemptyset(&pipe_action.sa_mask);
  sigaction(SIGPIPE, &pipe_action, nullptr);
}

void platform_message_box(const char* title, const char* text) {
  current->message_box(title, text);
}

void platform_message_box_beside(const char* title, const char* text) {
  current->message_box_beside(title, text);
}

void show_as_text(ShownText kind, const char* text) {
  if (text) current->shown_text(kind, text);
}

[[noreturn]] void platform_exit(int code) {
  std::fflush(stdout);
  current->exit(code);
  // A backend whose exit comes back still ends the program.
  std::exit(code);
}

[[noreturn]] void platform_display_lost(const char* what) {
  if (!ending_without_display) {
    ending_without_display = true;
    on_display_lost(what);
  }
  std::fprintf(stderr, "kestrim: %s\n", what);
  platform_exit(1);
}
