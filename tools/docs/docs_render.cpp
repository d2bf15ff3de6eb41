// The pictures of the user guide and the desktop icon, made at build time
// with the program itself on the headless machine:
//
//   kestrim_docs screen main|help DATA_DIR OUT.png   a run's screen as a user sees it
//   kestrim_docs icon CHIP.MAP SIZE OUT.png          the picture as a square icon
//   kestrim_docs icon-source CHIP.MAP SIZES OUT.cpp  the same at sizes "16,32,..." for the window
//   kestrim_docs compare MADE.png KEPT.png           same pixels? (exit 0, else 1)
//
// A screen is taken from a whole run of KESTRIM in a scratch copy of
// DATA_DIR: the welcome is ended, a short talk (main) or the help viewer
// (help) follows, and the picture is what stands on the screen once the
// scripted keys have all been taken.
#include <unistd.h>

#include <algorithm>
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
#include "support/png/png_file.h"
#include "ui/main_screen.h"

namespace fs = std::filesystem;

namespace {

// The picture's place on the main screen, edges inclusive.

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
  if (!png::write_screen(out)) {
    std::fprintf(stderr, "kestrim_docs: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// How an icon of a given size is cut from the picture: a square of the
// picture around the chip, enlarged or reduced by a whole factor so that
// every icon pixel stands for whole picture pixels. Reduced, each icon pixel
// takes the colour most of its block shows, so no colour is mixed in that
// the picture does not have.
struct IconCut {
  int side = 0;  // of the square taken from the picture
  int up = 1;    // each picture pixel becomes up x up icon pixels
  int down = 1;  // or each down x down block one icon pixel
  int left = 0, top = 0;
};

// The chip's middle in the picture, between the antennae's tips and the pins.
constexpr int kChipMiddleX = 77, kChipMiddleY = 79;
// The square that holds the whole chip; an icon of up to the picture's size
// reduces a larger square, for sizes above it.
constexpr int kChipSquare = 128;
// The smallest reduced icon worth enlarging: below it the chip's face is lost.
constexpr int kLeastBase = 32;
// Menus and task bars show icons so small that a whole chip reduced to them
// loses its eyes: those take the chip's face and pins only, a square around
// its body, so that each icon pixel stands for fewer picture pixels.
constexpr int kSmallIcon = 32;
constexpr int kBodySquare = 96;
constexpr int kBodyMiddleX = 77, kBodyMiddleY = 83;

bool icon_cut(int size, IconCut* cut) {
  int middle_x = kChipMiddleX, middle_y = kChipMiddleY;
  if (size >= kChipSquare && size % kChipSquare == 0) {
    cut->side = kChipSquare;
    cut->up = size / kChipSquare;
  } else if (size > kChipSquare) {
    // Above the square but no multiple of it (the page's 192): the chip's
    // square reduced to the largest icon that the size is a multiple of,
    // then enlarged by that whole factor.
    int down = 2;
    while (kChipSquare / down >= kLeastBase &&
           (kChipSquare % down != 0 || size % (kChipSquare / down) != 0))
      ++down;
    if (kChipSquare / down < kLeastBase) return false;
    cut->side = kChipSquare;
    cut->down = down;
    cut->up = size / (kChipSquare / down);
  } else if (size <= kSmallIcon) {
    cut->down = kBodySquare / size;
    cut->side = size * cut->down;
    middle_x = kBodyMiddleX, middle_y = kBodyMiddleY;
  } else {
    cut->down = std::min(CHIP_W, CHIP_H) / size;
    cut->side = size * cut->down;
  }
  cut->left = std::clamp(middle_x - cut->side / 2, 0, CHIP_W - cut->side);
  cut->top = std::clamp(middle_y - cut->side / 2, 0, CHIP_H - cut->side);
  return true;
}

// A screen pixel of the colour (0..15) most of a down x down block of the
// picture shows; on a tie the colour that reached that count first, reading
// the block row by row.
void block_pixel(const IconCut& cut, int ix, int iy, int* sx, int* sy) {
  int count[16] = {};
  int best = -1;
  for (int y = 0; y < cut.down; ++y)
    for (int x = 0; x < cut.down; ++x) {
      const int px = CHIP_LEFT + cut.left + ix * cut.down + x;
      const int py = CHIP_TOP + cut.top + iy * cut.down + y;
      const int c = headless::pixel(px, py) & 15;
      ++count[c];
      if (best < 0 || count[c] > count[best]) {
        if (best != c) *sx = px, *sy = py;
        best = c;
      }
    }
}

// The icon's pixels as RGBA, row by row; empty when the picture cannot be
// shown or the size is not one a whole factor reaches.
std::vector<uint8_t> icon_pixels(const char* chip_map, int size) {
  IconCut cut;
  if (!icon_cut(size, &cut)) {
    std::fprintf(stderr,
                 "kestrim_docs: no icon of %d pixels shows the chip by whole factors (sizes "
                 "up to %d, multiples of %d, or of a reduced icon of at least %d)\n",
                 size, kChipSquare, kChipSquare, kLeastBase);
    return {};
  }
  const fs::path picture = fs::absolute(chip_map);
  if (!fs::is_regular_file(picture)) {
    std::fprintf(stderr, "kestrim_docs: no picture file %s\n", chip_map);
    return {};
  }
  Scratch dir{fs::path()};
  std::error_code ec;
  fs::copy_file(picture, dir.path / CHIP_PICTURE_FILE, ec);
  if (!dir.ok || ec) {
    std::fprintf(stderr, "kestrim_docs: cannot prepare a directory for %s\n", chip_map);
    return {};
  }
  headless::install();
  open_start_up_screen();
  try {
    load_chip_picture();
  } catch (const headless::ProgramExit&) {
    std::fprintf(stderr, "kestrim_docs: KESTRIM cannot read %s\n", chip_map);
    return {};
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int sx = CHIP_LEFT + cut.left + x / cut.up, sy = CHIP_TOP + cut.top + y / cut.up;
      if (cut.down > 1) block_pixel(cut, x / cut.up, y / cut.up, &sx, &sy);
      const uint32_t rgb = headless::pixel_rgb(sx, sy);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<uint8_t>(rgb >> 16);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb);
      p[3] = 255;
    }
  return rgba;
}

int make_icon(const char* chip_map, const char* size_text, const char* out) {
  const int size = std::atoi(size_text);
  const std::vector<uint8_t> rgba = icon_pixels(chip_map, size);
  if (rgba.empty()) return 1;
  if (!png::write_rgba(out, rgba, size, size)) {
    std::fprintf(stderr, "kestrim_docs: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// The icon at several sizes (SIZES: "16,32,64") as a C++ source for the
// program itself, which offers them to its window: task bars that do not
// look up the desktop entry show the one that suits them.
int make_icon_source(const char* chip_map, const char* sizes_text, const char* out) {
  std::vector<int> sizes;
  const std::string list = sizes_text;
  for (size_t at = 0; at <= list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    sizes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
    at = comma + 1;
  }
  std::vector<std::vector<uint8_t>> pixels;
  for (const int size : sizes) {
    pixels.push_back(icon_pixels(chip_map, size));
    if (pixels.back().empty()) return 1;
  }
  const std::string temporary = std::string(out) + ".new";
  std::FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "kestrim_docs: cannot write %s\n", out);
    return 1;
  }
  std::fprintf(f,
               "// Made by kestrim_docs from chip.map at build time.\n"
               "#include \"platform/backend/sdl/sdl_icon.h\"\n\n"
               "namespace {\n");
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::fprintf(f, "const unsigned char icon_%d[] = {", sizes[i]);
    for (size_t b = 0; b < pixels[i].size(); ++b)
      std::fprintf(f, "%s%u,", b % 16 == 0 ? "\n  " : "", pixels[i][b]);
    std::fprintf(f, "\n};\n");
  }
  std::fprintf(f, "}  // namespace\n\nextern const KestrimIcon kestrim_icons[] = {");
  for (const int size : sizes) std::fprintf(f, "{%d, icon_%d}, ", size, size);
  std::fprintf(f, "};\nextern const int kestrim_icon_count = %zu;\n", sizes.size());
  const bool ok = std::fclose(f) == 0 && std::rename(temporary.c_str(), out) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "kestrim_docs: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

int compare(const char* made, const char* kept) {
  std::vector<uint8_t> a, b;
  int aw = 0, ah = 0, bw = 0, bh = 0;
  const bool read_a = png::read_rgba(made, &a, &aw, &ah);
  const bool read_b = read_a && png::read_rgba(kept, &b, &bw, &bh);
  int result = 0;
  if (!read_a || !read_b) {
    std::fprintf(stderr, "kestrim_docs: cannot read %s\n", !read_a ? made : kept);
    result = 1;
  } else if (aw != bw || ah != bh) {
    std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", made, aw, ah, kept, bw, bh);
    result = 1;
  } else {
    long differ = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < ah; ++y) {
      for (int x = 0; x < aw; ++x) {
        const size_t at = (static_cast<size_t>(y) * aw + x) * 4;
        if (std::memcmp(&a[at], &b[at], 4) == 0) continue;
        if (differ++ == 0) first_x = x, first_y = y;
      }
    }
    if (differ) {
      std::fprintf(stderr, "%s and %s differ in %ld pixels, the first at (%d, %d)\n", made, kept,
                   differ, first_x, first_y);
      result = 1;
    }
  }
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
               "       kestrim_docs icon-source CHIP.MAP SIZE,SIZE,... OUT.cpp\n"
               "       kestrim_docs compare MADE.png KEPT.png\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "screen" && argc == 5) return make_screen(argv[2], argv[3], argv[4]);
  if (what == "icon" && argc == 5) return make_icon(argv[2], argv[3], argv[4]);
  if (what == "icon-source" && argc == 5) return make_icon_source(argv[2], argv[3], argv[4]);
  if (what == "compare" && argc == 4) return compare(argv[2], argv[3]);
  usage();
  return 2;
}
