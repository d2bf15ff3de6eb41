// The screen stash's restore on strip files that changed while the help
// dialog was open. The screen under the help panel is saved, the panel is
// painted over it, and the input then edits the four strip files: each
// command byte picks a strip (bits 3 and 4) and an edit (bits 0 to 2):
// remove it, cut it short, patch bytes into it, replace it, put a directory
// in its place. The restore must put back exactly the strips whose files are
// still whole blocks of the strip's own size, leave every other row as the
// panel left it, and remove the strip files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/settings.h"
#include "fuzz_scratch.h"
#include "help/screen_stash.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[4] = {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"};
// The help panel, and the rectangle its save covers: (115, 87) to (528, 398)
// in strips of rows 87..165, 166..244, 245..323 and 324..398.
constexpr int kLeft = 115, kRight = 528, kTop = 87, kBottom = 398, kStrip = 78;
constexpr int kWidth = kRight - kLeft + 1;
constexpr size_t kPlaneBytes = (kWidth + 7) / 8;

int strip_first(int i) { return kTop + i * (kStrip + 1); }
int strip_last(int i) { return i < 3 ? strip_first(i) + kStrip : kBottom; }
size_t strip_size(int i) {
  return 4 + size_t(strip_last(i) - strip_first(i) + 1) * 4 * kPlaneBytes + 2;
}

bool enter_scratch_directory() {
  enter_fuzz_scratch_directory("stash");
  headless::install();
  headless::set_idle_limit_ms(uint64_t{1} << 62);
  std::memcpy(prog_name, "KESTRIM", 8);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  return true;
}

uint8_t under_panel(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) % 16); }
uint8_t panel(int x, int y) { return static_cast<uint8_t>((x ^ y) % 16); }

struct Screens {
  uint8_t under[SCREEN_W * SCREEN_H], over[SCREEN_W * SCREEN_H];
  Screens() {
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) {
        under[y * SCREEN_W + x] = under_panel(x, y);
        over[y * SCREEN_W + x] = panel(x, y);
      }
  }
};

std::string read_all(const char* name) {
  std::string bytes;
  FILE* f = std::fopen(name, "rb");
  if (!f) return bytes;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

void write_all(const char* name, const std::string& bytes) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return;  // a directory stands there
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void clear_directory() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(".", ec)) fs::remove_all(entry.path(), ec);
}

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t u8() {
    const uint8_t v = size ? *data : 0;
    if (size) ++data, --size;
    return v;
  }
  size_t u16() { return u8() | size_t(u8()) << 8; }
};

void edit_strip_files(Input in) {
  while (in.size > 0) {
    const uint8_t command = in.u8();
    const char* name = kFiles[(command >> 3) & 3];
    std::error_code ec;
    switch (command & 7) {
      case 0: fs::remove(name, ec); break;
      case 1: {
        std::string bytes = read_all(name);
        const size_t length = in.u16();
        if (length < bytes.size()) bytes.resize(length);
        if (fs::is_regular_file(name, ec)) write_all(name, bytes);
        break;
      }
      case 2: {
        std::string bytes = read_all(name);
        const size_t at = in.u16();
        size_t n = in.u8();
        if (n > in.size) n = in.size;
        if (bytes.size() < at + n) bytes.resize(at + n, '\0');
        std::memcpy(bytes.data() + at, in.data, n);
        in.data += n;
        in.size -= n;
        if (fs::is_regular_file(name, ec)) write_all(name, bytes);
        break;
      }
      case 3: {
        size_t n = in.u16();
        if (n > in.size) n = in.size;
        fs::remove_all(name, ec);
        write_all(name, std::string(reinterpret_cast<const char*>(in.data), n));
        in.data += n;
        in.size -= n;
        break;
      }
      case 4:
        fs::remove_all(name, ec);
        fs::create_directory(name, ec);
        break;
      default: break;
    }
  }
}

// Whether the restore may put this file's block: whole, and of the strip's
// own width and height.
bool puts_strip(const std::string& block, int i) {
  if (block.size() < strip_size(i)) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(block.data());
  return (b[0] | b[1] << 8) == kWidth - 1 && (b[2] | b[3] << 8) == strip_last(i) - strip_first(i);
}

uint8_t block_colour(const std::string& block, int x, int row) {
  const auto* r =
      reinterpret_cast<const uint8_t*>(block.data()) + 4 + size_t(row) * 4 * kPlaneBytes;
  uint8_t colour = 0;
  for (int plane = 0; plane < 4; ++plane)
    colour |=
        static_cast<uint8_t>(((r[plane * kPlaneBytes + x / 8] >> (7 - x % 8)) & 1) << (3 - plane));
  return colour;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = enter_scratch_directory();
  (void)ready;
  clear_directory();
  static const Screens screens;

  std::memcpy(framebuffer().pixels, screens.under, sizeof screens.under);
  WindowRec rect{};
  rect.x = 116;
  rect.y = 88;
  rect.width = 408;
  rect.height = 304;
  screen_stash(STASH_SAVE, rect);
  for (int i = 0; i < 4; ++i)
    if (read_all(kFiles[i]).size() != strip_size(i)) std::abort();
  std::memcpy(framebuffer().pixels, screens.over, sizeof screens.over);

  edit_strip_files(Input{data, size});
  std::string blocks[4];
  bool directory[4];
  for (int i = 0; i < 4; ++i) {
    std::error_code ec;
    directory[i] = fs::is_directory(kFiles[i], ec);
    blocks[i] = read_all(kFiles[i]);
  }

  screen_stash(STASH_RESTORE, rect);

  const uint8_t* pixels = framebuffer().pixels;
  for (int y = 0; y < SCREEN_H; ++y) {
    int strip = -1;
    for (int i = 0; i < 4; ++i)
      if (y >= strip_first(i) && y <= strip_last(i)) strip = i;
    const uint8_t* row = pixels + y * SCREEN_W;
    const uint8_t* over = screens.over + y * SCREEN_W;
    if (strip < 0 || !puts_strip(blocks[strip], strip)) {
      if (std::memcmp(row, over, SCREEN_W) != 0) std::abort();
      continue;
    }
    if (std::memcmp(row, over, kLeft) != 0 ||
        std::memcmp(row + kRight + 1, over + kRight + 1, SCREEN_W - kRight - 1) != 0)
      std::abort();
    for (int x = kLeft; x <= kRight; ++x)
      if (row[x] != block_colour(blocks[strip], x - kLeft, y - strip_first(strip))) std::abort();
  }
  std::error_code ec;
  for (int i = 0; i < 4; ++i)
    if (!directory[i] && fs::exists(fs::symlink_status(kFiles[i], ec))) std::abort();
  return 0;
}
