// The real window's headline figures, on an X server of the benchmarks' own:
// the SLEEP loop through the window's own poll against a bare walk over the
// same bit layout, and a full frame at the window scales users have against
// a copy of the same number of window bytes.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_display.h"
#include "bench_registry.h"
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
  std::string dir, old_cwd;
  explicit WindowMachine(benchmark::State& state) {
    bench::Display& display = shared_display();
    if (!display.ok()) {
      state.SkipWithError("no X server (Xvfb)");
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
      state.SkipWithError("no window");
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

constexpr int kFeedsPerIteration = 1 << 16;

// The SLEEP loop as sleep_mode runs it, one key poll and one feed of 0 a
// turn, with the window open and its events taken in.
void sleep_loop_window(benchmark::State& state) {
  WindowMachine machine(state);
  if (!machine.ok) return;
  std::memset(bit_memory, 0, sizeof bit_memory);
  memory_cursor = 1;
  last_bit = 0;
  for (auto _ : state) {
    // Nothing is saved in the middle of a measurement.
    autosave_ticks = 0;
    for (int i = 0; i < kFeedsPerIteration; ++i) {
      if (any_key_pressed()) state.SkipWithError("a key arrived");
      memory_op(0, 1);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFeedsPerIteration);
}

// A bare walk over the same layout: 2^18 one-bit cells in 16-bit words, the
// first cell in the top bit, the cursor doubling plus the bit it stores, and
// each step storing what the step before it read.
uint16_t bare_cells[16384];

void bare_sleep_walk(benchmark::State& state) {
  std::memset(bare_cells, 0, sizeof bare_cells);
  uint32_t cursor = 1;
  unsigned last = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFeedsPerIteration; ++i) {
      if (cursor >= (1u << 18)) cursor = 1;
      uint16_t* word = &bare_cells[cursor >> 4];
      const unsigned shift = 15 - (cursor & 15);
      const unsigned out = (*word >> shift) & 1u;
      *word = static_cast<uint16_t>((*word & ~(1u << shift)) | (last << shift));
      cursor = 2 * cursor + last;
      last = out;
    }
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFeedsPerIteration);
}

KESTRIM_WALL_HEADLINE(sleep_loop, sleep_loop_window, bare_sleep_walk);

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
