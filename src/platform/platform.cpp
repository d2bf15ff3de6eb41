#include "platform/platform.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/framebuffer.h"

namespace {

uint64_t plain_now_ms() {
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
}
void plain_sleep_ms(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void plain_idle_wait(int ms) {
  if (ms > 0) plain_sleep_ms(static_cast<unsigned>(ms));
}
void plain_exit(int code) { std::exit(code); }

// Until a backend is chosen (tools, early start-up) the machine has no
// display and no devices, only a clock and the process exit.
const Backend plain_backend = {
    .name = "plain",
    .idle_wait = plain_idle_wait,
    .now_ms = plain_now_ms,
    .sleep_ms = plain_sleep_ms,
    .exit = plain_exit,
    .display_available = [] { return false; },
};

const Backend* current = &plain_backend;
bool pumped_once = false;
uint64_t last_pump_ms = 0;
uint64_t last_presented_revision = 0;
// The clock as last read, and whether no pump has used that reading yet.
uint64_t last_read_ms = 0;
bool reading_fresh = false;

// Polls that looked since the program last waited; past this many, the loop
// polls without pause and the beat takes over.
constexpr int kPollsBeforeBeat = 1000;
constexpr auto kBeatInterval = std::chrono::milliseconds(1);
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
      std::this_thread::sleep_for(kBeatInterval);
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

// A wait ends the run of polls: the beat stops and the next poll looks.
void stop_beat() {
  polls_without_wait = 0;
  if (beat_wanted.load(std::memory_order_relaxed)) {
    beat_wanted.store(false, std::memory_order_release);
  }
  platform_beat::look.store(true, std::memory_order_relaxed);
}

std::atomic<bool> quit_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

// How long a loop that found nothing to do lets the process sleep at most. A
// key, a click or a window event wakes it at once, a picture waiting for the
// display and the program's own next task (platform_wake_at) sooner; each
// wake costs processor time.
constexpr int kIdleWaitMs = 500;
uint64_t wake_at_ms = 0;

// Right after the pointer was hidden or shown the program may not be done
// with it: it shows the pointer again a step at a time as it reads the mouse
// (after drawing that hid it), so the next few waits are short.
constexpr int kSettlingWaitMs = 20;
bool pointer_settling = false;

// The idle wait up to the program's next task, when that lies ahead.
int idle_wait_ms() {
  if (pointer_settling) {
    pointer_settling = false;
    return kSettlingWaitMs;
  }
  if (wake_at_ms == 0 || !current->now_ms) return kIdleWaitMs;
  const uint64_t now = current->now_ms();
  if (wake_at_ms <= now) return kIdleWaitMs;
  return static_cast<int>(std::min<uint64_t>(kIdleWaitMs, wake_at_ms - now));
}

void on_quit_signal(int) { quit_requested.store(true, std::memory_order_relaxed); }
void on_broken_pipe(int) {}

}  // namespace

namespace platform_beat {
std::atomic<bool> look{true};
}

void platform_use_backend(const Backend* backend) {
  current = backend ? backend : &plain_backend;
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
  last_read_ms = current->now_ms ? current->now_ms() : 0;
  reading_fresh = true;
  return last_read_ms;
}

void platform_poll_looked() {
  if (!current->beats) return;
  if (beat_wanted.load(std::memory_order_relaxed)) {
    platform_beat::look.store(false, std::memory_order_relaxed);
  } else if (++polls_without_wait >= kPollsBeforeBeat) {
    start_beat();
  }
}

const Backend& platform_backend() { return *current; }

void platform_pump() {
  if (!current->pump) return;
  if (current->now_ms) {
    const uint64_t now = reading_fresh ? last_read_ms : current->now_ms();
    reading_fresh = false;
    if (pumped_once && now == last_pump_ms) return;
    pumped_once = true;
    last_pump_ms = now;
  }
  current->pump();
}

void platform_present() {
  last_presented_revision = framebuffer().revision;
  if (current->present) current->present();
}

void platform_idle_wait() {
  stop_beat();
  if (framebuffer().revision != last_presented_revision) platform_present();
  const int ms = idle_wait_ms();
  if (current->idle_wait) {
    current->idle_wait(ms);
  } else if (current->sleep_ms) {
    current->sleep_ms(static_cast<unsigned>(ms));
  } else {
    plain_idle_wait(ms);
  }
}

void platform_sleep_ms(unsigned ms) {
  stop_beat();
  if (current->sleep_ms) current->sleep_ms(ms);
}

bool platform_quit_requested() { return quit_requested.load(std::memory_order_relaxed); }
void platform_request_quit() { quit_requested.store(true, std::memory_order_relaxed); }
void platform_clear_quit() { quit_requested.store(false, std::memory_order_relaxed); }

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

[[noreturn]] void platform_exit(int code) {
  std::fflush(stdout);
  if (current->exit) current->exit(code);
  std::exit(code);
}

[[noreturn]] void platform_display_lost(const char* what) {
  // The hook's own work may run into the lost display again; it is run once.
  static bool ending = false;
  if (!ending) {
    ending = true;
    if (on_display_lost) on_display_lost(what);
  }
  std::fprintf(stderr, "%s\n", what);
  platform_exit(1);
}
