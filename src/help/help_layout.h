// Where the help viewer's panel, its text area and its three buttons lie on
// the screen.
#pragma once
#include <cstdint>

// Fills the viewer's slots of the window table (SLOT_HELP_EXIT to
// SLOT_HELP_PANEL).
void layout_help_dialog(int16_t layout);
