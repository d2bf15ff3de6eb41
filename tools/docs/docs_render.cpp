// The pictures of the user guide and the desktop icon, made at build time
// with the program itself on the headless machine:
//
//   kestrim_docs screen main|help DATA_DIR OUT.png   a run's screen as a user sees it
//   kestrim_docs icon CHIP.MAP SIZE OUT.png          the picture as a square icon
//   kestrim_docs compare MADE.png KEPT.png           same pixels? (exit 0, else 1)
//
// A screen is taken from a whole run of KESTRIM in a scratch copy of
// DATA_DIR: the welcome is ended, a short talk (main) or the help viewer
// (help) follows, and the picture is what stands on the screen once the
// scripted keys have all been taken.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "shell/shell.h"
#include "ui/main_screen.h"

namespace fs = std::filesystem;

namespace {

// The picture's place on the main screen, edges inclusive.
constexpr int kChipLeft = 12, kChipTop = 50, kChipW = 155, kChipH = 157;

// A scratch directory, current while it lives.
struct Scratch {
  fs::path path, old_cwd;
  bool ok = false;
  explicit Scratch(const fs::path& seed_from) {
    std::error_code ec;
    old_cwd = fs::current_path(ec);
    std::string pattern = (fs::temp_directory_path(ec) / "kestrim-docs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    path = pattern;
    if (!seed_from.empty()) {
      for (const auto& entry : fs::directory_iterator(seed_from, ec)) {
        if (entry.is_regular_file())
          fs::copy_file(entry.path(), path / entry.path().filename(), ec);
        if (ec) return;
      }
    }
    fs::current_path(path, ec);
    ok = !ec;
  }
  ~Scratch() {
    std::error_code ec;
    fs::current_path(old_cwd, ec);
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

const char* const kTalk[] = {
    "HELLO",
    "WHERE ARE YOU FROM",
    "I LIVE ON EARTH",
    "WHAT IS VELUNDRA",
    "TELL ME ABOUT VELUNDRA",
    "HOW FAR IS IT",
    "DO YOU LIKE EARTH",
    "WHAT DO YOU EAT",
    "ARE YOU A ROBOT",
    "WHAT IS YOUR NAME",
    "HOW OLD ARE YOU",
    "DO YOU HAVE FRIENDS",
};

// Runs KESTRIM to the end of its script; true when it was still running then.
bool run_until_script_taken() {
  char name[] = "KESTRIM.EXE";
  char* argv[] = {name, nullptr};
  try {
    kestrim_main(1, argv);
  } catch (const headless::ScriptExhausted&) {
    return true;
  } catch (const headless::ProgramExit& exit) {
    std::fprintf(stderr, "kestrim_docs: KESTRIM ended with code %d\n", exit.code);
    return false;
  }
  return false;
}

int make_screen(const std::string& which, const char* data_dir, const char* out) {
  if (which != "main" && which != "help") {
    std::fprintf(stderr, "kestrim_docs: no screen called %s (main or help)\n", which.c_str());
    return 2;
  }
  Scratch dir{fs::path(data_dir)};
  if (!dir.ok) {
    std::fprintf(stderr, "kestrim_docs: cannot prepare a run directory from %s\n", data_dir);
    return 1;
  }
  headless::install();
  // A quiet moment: the clock shows the same time on every build.
  headless::set_time_of_day_start(10, 30, 0);
  headless::set_idle_limit_ms(1000);
  // The welcome's twinkling waits for a key; a digit ends it and is typed nowhere.
  headless::keys("1");
  if (which == "main") {
    // KESTRIM answers from what it has been told: a fresh one answers with
    // full stops at first, then with words it took in.
    // The last question stays in the input line, as after every answer.
    for (const char* question : kTalk) {
      if (question != kTalk[0]) headless::key(KEY_ESC);
      headless::keys(question);
      headless::key('\r');
    }
  } else {
    headless::ext_key(scan::F1);
  }
  if (!run_until_script_taken()) return 1;
  if (!headless::save_png(out)) {
    std::fprintf(stderr, "kestrim_docs: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// The picture as KESTRIM shows it, in the middle of a transparent square,
// scaled to size x size with whole pixels (nearest neighbour).
int make_icon(const char* chip_map, const char* size_text, const char* out) {
  const int size = std::atoi(size_text);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "kestrim_docs: icon size %s is not between 16 and 1024\n", size_text);
    return 2;
  }
  const fs::path picture = fs::absolute(chip_map);
  if (!fs::is_regular_file(picture)) {
    std::fprintf(stderr, "kestrim_docs: no picture file %s\n", chip_map);
    return 1;
  }
  Scratch dir{fs::path()};
  std::error_code ec;
  fs::copy_file(picture, dir.path / "chip.map", ec);
  if (!dir.ok || ec) {
    std::fprintf(stderr, "kestrim_docs: cannot prepare a directory for %s\n", chip_map);
    return 1;
  }
  headless::install();
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  // The palette entries KESTRIM sets at start-up, the activity colour black.
  setrgbpalette(3, 13, 13, 13);
  setrgbpalette(5, 0, 0, 0);
  setrgbpalette(4, 63, 0, 0);
  try {
    load_chip_picture();
  } catch (const headless::ProgramExit&) {
    std::fprintf(stderr, "kestrim_docs: KESTRIM cannot read %s\n", chip_map);
    return 1;
  }
  constexpr int kSide = kChipH + 3;  // 160: the picture with a margin on every side
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!icon) {
    std::fprintf(stderr, "kestrim_docs: %s\n", SDL_GetError());
    return 1;
  }
  const int pad_x = (kSide - kChipW) / 2, pad_y = (kSide - kChipH) / 2;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(icon->pixels) + y * icon->pitch;
    for (int x = 0; x < size; ++x) {
      const int px = x * kSide / size - pad_x, py = y * kSide / size - pad_y;
      uint8_t* p = row + 4 * x;
      if (px < 0 || px >= kChipW || py < 0 || py >= kChipH) {
        std::memset(p, 0, 4);
        continue;
      }
      const uint32_t rgb = headless::pixel_rgb(kChipLeft + px, kChipTop + py);
      p[0] = static_cast<uint8_t>(rgb >> 16);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb);
      p[3] = 255;
    }
  }
  const bool saved = IMG_SavePNG(icon, out) == 0;
  SDL_FreeSurface(icon);
  if (!saved) {
    std::fprintf(stderr, "kestrim_docs: cannot write %s: %s\n", out, SDL_GetError());
    return 1;
  }
  return 0;
}

SDL_Surface* load_rgba(const char* path) {
  SDL_Surface* loaded = IMG_Load(path);
  if (!loaded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return rgba;
}

int compare(const char* made, const char* kept) {
  SDL_Surface* a = load_rgba(made);
  SDL_Surface* b = load_rgba(kept);
  int result = 0;
  if (!a || !b) {
    std::fprintf(stderr, "kestrim_docs: cannot read %s\n", !a ? made : kept);
    result = 1;
  } else if (a->w != b->w || a->h != b->h) {
    std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", made, a->w, a->h, kept, b->w, b->h);
    result = 1;
  } else {
    long differ = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < a->h; ++y) {
      const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
      const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
      for (int x = 0; x < a->w; ++x) {
        if (std::memcmp(ra + 4 * x, rb + 4 * x, 4) == 0) continue;
        if (differ++ == 0) first_x = x, first_y = y;
      }
    }
    if (differ) {
      std::fprintf(stderr, "%s and %s differ in %ld pixels, the first at (%d, %d)\n", made, kept,
                   differ, first_x, first_y);
      result = 1;
    }
  }
  if (a) SDL_FreeSurface(a);
  if (b) SDL_FreeSurface(b);
  if (result) {
    std::fprintf(stderr,
                 "a picture kept under docs/ is no longer what KESTRIM shows: look at %s and,\n"
                 "if it is right, copy it with `cmake --build <build dir> --target docs_update`\n",
                 made);
  }
  return result;
}

void usage() {
  std::fprintf(stderr,
               "usage: kestrim_docs screen main|help DATA_DIR OUT.png\n"
               "       kestrim_docs icon CHIP.MAP SIZE OUT.png\n"
               "       kestrim_docs compare MADE.png KEPT.png\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "screen" && argc == 5) return make_screen(argv[2], argv[3], argv[4]);
  if (what == "icon" && argc == 5) return make_icon(argv[2], argv[3], argv[4]);
  if (what == "compare" && argc == 4) return compare(argv[2], argv[3]);
  usage();
  return 2;
}
