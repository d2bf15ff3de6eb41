#include "platform/platform.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::atomic<bool> quit_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

// How long a loop that found nothing to do lets the process sleep. A key or
// a click wakes it at once, and nothing that waits for the user needs a finer
// step than the clock box's second; each wake costs processor time.
constexpr int kIdleWaitMs = 20;

void on_quit_signal(int) { quit_requested.store(true, std::memory_order_relaxed); }
void on_broken_pipe(int) {}

}  // namespace

void platform_use_backend(const Backend* backend) {
  current = backend ? backend : &plain_backend;
  pumped_once = false;
  last_pump_ms = 0;
  last_presented_revision = 0;
}

const Backend& platform_backend() { return *current; }

void platform_pump() {
  if (!current->pump) return;
  if (current->now_ms) {
    const uint64_t now = current->now_ms();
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
  if (framebuffer().revision != last_presented_revision) platform_present();
  if (current->idle_wait) {
    current->idle_wait(kIdleWaitMs);
  } else if (current->sleep_ms) {
    current->sleep_ms(kIdleWaitMs);
  } else {
    plain_idle_wait(kIdleWaitMs);
  }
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
