// The page's references, kept as hot-spot records in slots 21..31 of the
// window table in the order the page draws them.
#include "help/hotspots.h"

#include "common/starting_state.h"
#include "ui/window_table.h"

int16_t next_hotspot_slot = SLOT_FIRST_HOTSPOT;

void reset_help_hotspots() {
  next_hotspot_slot = SLOT_FIRST_HOTSPOT;
  for (int16_t s = SLOT_FIRST_HOTSPOT; s <= SLOT_LAST_HOTSPOT; ++s) {
    WindowRec& w = win_table[s];
    w.x = 0;
    w.width = 0;
    w.height = 0;
    w.y = 0;
    w.kind = KIND_EMPTY;
  }
}

void add_help_hotspot(int16_t right, int16_t bottom, int16_t w, int16_t h) {
  // Only slots 21..31 are hot spots, whatever the counter says.
  if (next_hotspot_slot < SLOT_FIRST_HOTSPOT || next_hotspot_slot > SLOT_LAST_HOTSPOT)
    next_hotspot_slot =
        next_hotspot_slot < SLOT_FIRST_HOTSPOT ? SLOT_FIRST_HOTSPOT : SLOT_LAST_HOTSPOT;
  const WindowRec& area = win_table[SLOT_HELP_TEXT];
  WindowRec& spot = win_table[next_hotspot_slot];
  // The frame was drawn inside the text area's margin; the record keeps its
  // place on the screen.
  spot.x = static_cast<int16_t>(right - w + area.x + area.margin);
  spot.y = static_cast<int16_t>(bottom - h + area.y + area.margin);
  spot.width = w;
  spot.height = h;
  spot.kind = KIND_HOTSPOT;
  // A twelfth reference and any after it take the last slot over and over.
  if (next_hotspot_slot < SLOT_LAST_HOTSPOT) ++next_hotspot_slot;
}

void reset_hotspots_state() { next_hotspot_slot = SLOT_FIRST_HOTSPOT; }

namespace {
const StartingState hotspots_start(reset_hotspots_state);
}  // namespace
