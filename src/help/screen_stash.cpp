// The screen under the help dialog: four horizontal strips, each kept in a
// file of its own while the dialog is open, so the main screen never needs a
// redraw. A strip whose file cannot be written (or whose name another user's
// file holds) is kept in memory instead, so the screen still comes back whole.
#include "help/screen_stash.h"

#include <cstdio>
#include <cstring>

#include "common/buffer.h"
#include "common/starting_state.h"
#include "platform/bgi.h"
#include "platform/dos_files.h"
#include "ui/draw.h"
#include "ui/mouse.h"

namespace {

constexpr int STRIPS = 4;
constexpr const char* STASH_FILES[STRIPS] = {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"};

struct StashGeometry {
  bool saved;
  int16_t left, top, right, bottom;
  int16_t strip;  // row step of the strips: each of the first three is strip + 1 rows
  unsigned size, size4;
  // A strip that could not go to its file; null when the file holds it.
  ByteBuffer kept[STRIPS];
};

StashGeometry stash{};

// Rows of strip i, clipped to the saved rectangle; a rectangle under 14
// pixels high leaves the last strips empty (first > last).
void strip_rows(int i, int* first, int* last) {
  *first = stash.top + i * (stash.strip + 1);
  *last = i < STRIPS - 1 ? *first + stash.strip : stash.bottom;
  if (*last > stash.bottom) *last = stash.bottom;
}

unsigned strip_size(int i) { return i < STRIPS - 1 ? stash.size : stash.size4; }

void forget_kept_strips() {
  for (auto& kept : stash.kept) kept.reset();
}

bool write_strip(const char* name, const void* image, unsigned size) {
  // Created afresh: a stale file or link of the user's own under this name is
  // replaced and never written through; another user's is left as it is and
  // the strip kept in memory.
  FILE* f = dos_create_fresh(name);
  if (f == nullptr) return false;
  bool written = std::fwrite(image, 1, size, f) == size;
  written = std::fclose(f) == 0 && written;
  if (!written) dos_remove(name);
  return written;
}

// The strip file must still hold a whole block of the strip's own width and
// height: putimage goes by the block's header, and a file changed while the
// dialog was open could make it read past the buffer.
bool read_strip(const char* name, unsigned char* image, unsigned size, int rows) {
  FILE* f = dos_fopen(name, "rb");
  if (f == nullptr) return false;
  const bool complete = std::fread(image, 1, size, f) == size;
  std::fclose(f);
  if (!complete) return false;
  const ImageBlockSize block = image_block_size(image);
  return block.width == stash.right - stash.left + 1 && block.height == rows;
}

void save_screen(const WindowRec& rect) {
  forget_kept_strips();
  stash.saved = false;
  // The frame one pixel outside the window and the drop shadow 4 pixels to
  // the right and 6 below it belong to what the panel covers.
  stash.left = static_cast<int16_t>(rect.x - 1);
  stash.top = static_cast<int16_t>(rect.y - 1);
  stash.right = static_cast<int16_t>(stash.left + rect.width + 5);
  stash.bottom = static_cast<int16_t>(stash.top + rect.height + 7);
  if (rect.width < 0 || rect.height < 0) return;
  stash.strip = static_cast<int16_t>(((stash.bottom - stash.top) >> 2) + 1);
  int first, last;
  strip_rows(0, &first, &last);
  stash.size = imagesize(stash.left, first, stash.right, last);
  strip_rows(STRIPS - 1, &first, &last);
  stash.size4 = first <= last ? imagesize(stash.left, first, stash.right, last) : 0;

  const ByteBuffer image = try_allocate(stash.size);
  if (!image) return;  // nothing saved: the restore leaves the screen alone
  for (int i = 0; i < STRIPS; ++i) {
    strip_rows(i, &first, &last);
    if (first > last) continue;
    const unsigned size = strip_size(i);
    getimage(stash.left, first, stash.right, last, image.get());
    if (write_strip(STASH_FILES[i], image.get(), size)) continue;
    stash.kept[i] = try_allocate(size);
    if (stash.kept[i]) std::memcpy(stash.kept[i].get(), image.get(), size);
  }
  stash.saved = true;
}

void restore_screen() {
  if (!stash.saved) return;
  const ByteBuffer image = try_allocate(stash.size);
  if (!image) return;  // the strips stay in their files
  for (int i = 0; i < STRIPS; ++i) {
    int first, last;
    strip_rows(i, &first, &last);
    if (first > last) continue;
    if (stash.kept[i]) {
      putimage(stash.left, first, stash.kept[i].get(), COPY_PUT);
    } else if (read_strip(STASH_FILES[i], image.get(), strip_size(i), last - first + 1)) {
      // A strip file that went missing or was cut short is left out rather
      // than put from bytes never read.
      putimage(stash.left, first, image.get(), COPY_PUT);
    }
  }
  for (const char* name : STASH_FILES) dos_remove(name);
  forget_kept_strips();
  stash.saved = false;
}

}  // namespace

void screen_stash(char op, WindowRec rect) {
  full_screen_viewport();
  mouse_hide();
  if (op == STASH_SAVE) save_screen(rect);
  if (op == STASH_RESTORE) restore_screen();
  mouse_show();
}

void reset_screen_stash_state() {
  forget_kept_strips();
  stash = StashGeometry{};
}

namespace {
const StartingState screen_stash_start(reset_screen_stash_state);
}  // namespace
