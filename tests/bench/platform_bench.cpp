// The platform's headline figures: drawing into the framebuffer, and taking
// a screen area as an image block.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_registry.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "ui/window_table.h"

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

// The conversation window's scroll area as an image block, as the window
// scrolls, against a copy of the pixels it is made from.
struct ScrollArea {
  int left, top, right, bottom;
};
ScrollArea scroll_area() {
  init_window_table();
  const WindowRec& w = win_table[SLOT_CONVERSATION];
  return {w.x + w.margin, w.y + w.margin, w.x + w.width - w.margin, w.y + w.height - w.margin};
}

void get_scroll_area(benchmark::State& state) {
  open_graphics();
  Framebuffer& fb = framebuffer();
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) fb.pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  const ScrollArea a = scroll_area();
  std::vector<uint8_t> block(imagesize(a.left, a.top, a.right, a.bottom));
  for (auto _ : state) {
    getimage(a.left, a.top, a.right, a.bottom, block.data());
    benchmark::DoNotOptimize(block.data());
  }
  closegraph();
}

void copy_scroll_area(benchmark::State& state) {
  const ScrollArea a = scroll_area();
  const int w = a.right - a.left + 1;
  std::vector<uint8_t> screen(SCREEN_W * SCREEN_H, 5), out(static_cast<size_t>(w) * SCREEN_H);
  for (auto _ : state) {
    for (int y = a.top; y <= a.bottom; ++y) {
      std::memcpy(out.data() + static_cast<size_t>(y - a.top) * w,
                  screen.data() + static_cast<size_t>(y) * SCREEN_W + a.left, w);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

KESTRIM_HEADLINE(getimage, get_scroll_area, copy_scroll_area);

}  // namespace
