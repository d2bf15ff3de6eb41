// The main screen's headline figure: drawing the whole main screen, against
// writing the framebuffer once with memset.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "common/settings.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "shell/shell.h"
#include "ui/main_screen.h"
#include "ui/window_table.h"

namespace {

// A run directory of its own holding a chip.map, so the picture is read as
// at start-up.
struct PictureDir {
  std::string path, old_cwd;
  PictureDir() {
    char templ[] = "/tmp/kestrim_bench_XXXXXX";
    path = mkdtemp(templ);
    char cwd[4096];
    old_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
    if (chdir(path.c_str()) != 0) std::abort();
  }
  ~PictureDir() {
    std::remove((path + "/chip.map").c_str());
    if (chdir(old_cwd.c_str()) != 0) std::abort();
    rmdir(path.c_str());
  }
};

void open_program_screen() {
  headless::install();
  open_start_up_screen();
  init_window_table();
}

void write_picture() {
  for (int y = 50; y <= 206; ++y)
    for (int x = 12; x <= 166; ++x) putpixel(x, y, (x ^ y) & 15);
  std::vector<unsigned char> block(imagesize(12, 50, 166, 206));
  getimage(12, 50, 166, 206, block.data());
  FILE* f = std::fopen("chip.map", "wb");
  if (!f || std::fwrite(block.data(), 1, block.size(), f) != block.size()) std::abort();
  std::fclose(f);
}

void draw_whole_main_screen(benchmark::State& state) {
  PictureDir dir;
  open_program_screen();
  write_picture();
  for (auto _ : state) {
    // Start-up leaves the full-screen viewport current.
    setviewport(0, 0, max_x, max_y, 1);
    draw_main_screen();
    benchmark::DoNotOptimize(framebuffer().pixels);
  }
  closegraph();
}

void memset_screen_once(benchmark::State& state) {
  Framebuffer& fb = framebuffer();
  int colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) & 15;
    std::memset(fb.pixels, colour, sizeof fb.pixels);
    benchmark::DoNotOptimize(fb.pixels);
  }
}

}  // namespace

KESTRIM_HEADLINE(draw_main_screen, draw_whole_main_screen, memset_screen_once);
