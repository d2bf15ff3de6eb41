// The platform's headline figures: drawing into the framebuffer, and turning
// the framebuffer into the window's pixels as presenting does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_registry.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/sdl/sdl_frame.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"

namespace {

void open_graphics() {
  headless::install();
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
}

// One iteration paints the whole screen twice: once with bar, once with a
// lineto along every row.
void draw_full_screen(benchmark::State& state) {
  open_graphics();
  int colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) & 15;
    setfillstyle(SOLID_FILL, colour);
    bar(0, 0, SCREEN_W - 1, SCREEN_H - 1);
    setcolor(15 - colour);
    for (int y = 0; y < SCREEN_H; ++y) {
      moveto(0, y);
      lineto(SCREEN_W - 1, y);
    }
    benchmark::DoNotOptimize(framebuffer().pixels);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * SCREEN_W * SCREEN_H);
  closegraph();
}

void memset_full_screen(benchmark::State& state) {
  Framebuffer& fb = framebuffer();
  int colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) & 15;
    std::memset(fb.pixels, colour, sizeof fb.pixels);
    benchmark::ClobberMemory();
    std::memset(fb.pixels, 15 - colour, sizeof fb.pixels);
    benchmark::DoNotOptimize(fb.pixels);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * SCREEN_W * SCREEN_H);
}

KESTRIM_HEADLINE(framebuffer_draw, draw_full_screen, memset_full_screen);

// The whole picture into 32-bit window pixels at scale 1, as a full redraw.
void convert_full_frame(benchmark::State& state) {
  Framebuffer& fb = framebuffer();
  framebuffer_reset();
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) fb.pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  PictureScaler scaler;
  scaler_setup(scaler, SCREEN_W, SCREEN_H);
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = palette_argb(fb.palette[i]);
  std::vector<uint32_t> out(SCREEN_W * SCREEN_H);
  for (auto _ : state) {
    scale_picture_area(scaler, fb.pixels, lut, {0, 0, SCREEN_W, SCREEN_H}, out.data(),
                       SCREEN_W * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SCREEN_W * SCREEN_H * 4);
}

void copy_full_frame(benchmark::State& state) {
  std::vector<uint32_t> in(SCREEN_W * SCREEN_H, 0xFF00AA00u), out(SCREEN_W * SCREEN_H);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), out.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SCREEN_W * SCREEN_H * 4);
}

KESTRIM_HEADLINE(present_frame, convert_full_frame, copy_full_frame);

}  // namespace
