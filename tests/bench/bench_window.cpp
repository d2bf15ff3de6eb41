// The real window's headline figures, on an X server of the benchmarks' own:
// the program's SLEEP through the window's own poll against a bare walk over
// the same bit layout, and a full frame at the window scales users have
// against a copy of the same number of window bytes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bare_walk.h"
#include "bench_display.h"
#include "bench_registry.h"
#include "commands/commands.h"
#include "engine/bit_memory.h"
#include "engine/learned_files.h"
#include "input/keyboard.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "ui/window_table.h"

namespace {

// Large enough for a window at scale 4.
bench::Display& shared_display() {
  static bench::Display display(2600, 2000);
  return display;
}

// The program's graphics in a real window, run in a directory of its own so
// that anything saved lands there.
struct WindowMachine {
  bool ok = false;
  const char* error = nullptr;
  std::string dir, old_cwd;
  explicit WindowMachine(benchmark::State& state) : WindowMachine() {
    if (error) state.SkipWithError(error);
  }
  WindowMachine() {
    bench::Display& display = shared_display();
    if (!display.ok()) {
      error = "no X server (Xvfb)";
      return;
    }
    bench::use_display(display);
    char here[4096];
    old_cwd = getcwd(here, sizeof here) ? here : ".";
    char templ[] = "/tmp/kestrim-bench-XXXXXX";
    if (mkdtemp(templ)) dir = templ;
    if (!dir.empty() && chdir(dir.c_str()) != 0) dir.clear();
    platform_use_backend(sdl_backend());
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    if (!graphics_open()) {
      error = "no window";
      return;
    }
    init_window_table();
    ok = true;
  }
  ~WindowMachine() {
    closegraph();
    platform_use_backend(nullptr);
    if (chdir(old_cwd.c_str()) != 0) return;
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

// The program's own SLEEP (sleep_mode, with the window open and its events
// taken in by its own poll) ended by a key the window system hands the window
// ms milliseconds after it began: the feeds it made, counted by the program,
// and the milliseconds from its start to the key.
struct Dream {
  double feeds, ms;
};

Dream sleep_mode_until_key(uint32_t seed, double ms) {
  bench::BareWalk noise(seed);
  std::memcpy(bit_memory, noise.cells, sizeof bit_memory);
  memory_cursor = 1;
  last_bit = 0;
  // Nothing is saved in the middle of a measurement.
  autosave_ticks = 0;
  const uint64_t fed_before = memory_feeds_dreamed;
  const double start = bench::now_ms();
  double key_at = start;
  std::thread key([ms, &key_at] {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000)));
    key_at = bench::now_ms();
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "z");
    SDL_PushEvent(&event);
  });
  sleep_mode();
  key.join();
  return {static_cast<double>(memory_feeds_dreamed - fed_before), key_at - start};
}

// Feeds a second of the program's SLEEP: two of them, a short and a long one,
// and what the long one made in its extra time, so that what each SLEEP
// spends once (the button's fades, the polls before the beat) is left out.
double sleep_mode_feeds_per_second(uint32_t seed, double ms) {
  const Dream short_one = sleep_mode_until_key(seed, ms / 4);
  const Dream long_one = sleep_mode_until_key(seed, ms / 4 + ms);
  return (long_one.feeds - short_one.feeds) / ((long_one.ms - short_one.ms) / 1000.0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ratio sleep_loop: the program's SLEEP in the window against the bare walk,
// taken by turns in this process.
bool report_sleep_loop() {
  WindowMachine machine;
  if (!machine.ok) {
    std::fprintf(stderr, "sleep_loop: %s\n", machine.error);
    return false;
  }
  const int rounds = bench::quick ? 1 : 5;
  const double ms = bench::quick ? 40 : 1000;
  std::vector<double> program, bare, ratios;
  for (int i = 0; i < rounds; ++i) {
    bare.push_back(bench::bare_walk_steps_per_second(0x5EED + i, ms));
    program.push_back(sleep_mode_feeds_per_second(0x5EED + i, ms));
    ratios.push_back(program.back() / bare.back());
  }
  std::printf("ratio sleep_loop %.4f   (SLEEP %.0f M feeds/s in the window, bare walk %.0f M/s)\n",
              median(ratios), median(program) / 1e6, median(bare) / 1e6);
  return true;
}

KESTRIM_REPORT(sleep_loop, report_sleep_loop);

// A full frame of the window at a whole-number scale, from the colour
// indices to the pixels handed to the X server.
void present_frame_at(benchmark::State& state, int scale) {
  WindowMachine machine(state);
  if (!machine.ok) return;
  SDL_Window* window = sdl_window_handle();
  SDL_SetWindowSize(window, SCREEN_W * scale, SCREEN_H * scale);
  // The window system takes a moment to give the window its new size.
  for (int i = 0; i < 500; ++i) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (w == SCREEN_W * scale && surface && surface->w == w) break;
    platform_idle_wait();
  }
  Framebuffer& fb = framebuffer();
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
    fb.pixels[i] = static_cast<uint8_t>((i / 7 + i / SCREEN_W) % 16);
  }
  framebuffer_touch();
  for (auto _ : state) sdl_window_redraw();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w != SCREEN_W * scale) state.SkipWithError("the window kept its size");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SCREEN_W * SCREEN_H * scale *
                          scale * 4);
}

void copy_scaled_bytes(benchmark::State& state, int scale) {
  const size_t n = static_cast<size_t>(SCREEN_W) * SCREEN_H * scale * scale;
  std::vector<uint32_t> in(n, 0xFF00AA00u), out(n);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), n * sizeof(uint32_t));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * 4);
}

void present_frame_x2(benchmark::State& state) { present_frame_at(state, 2); }
void copy_frame_x2(benchmark::State& state) { copy_scaled_bytes(state, 2); }
void present_frame_x4(benchmark::State& state) { present_frame_at(state, 4); }
void copy_frame_x4(benchmark::State& state) { copy_scaled_bytes(state, 4); }

KESTRIM_WALL_HEADLINE(present_frame_x2, present_frame_x2, copy_frame_x2);
KESTRIM_WALL_HEADLINE(present_frame_x4, present_frame_x4, copy_frame_x4);

}  // namespace
