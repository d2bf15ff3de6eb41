// The mouse driver: reset, show, hide, position and buttons, ranges.
// Positions are screen pixels. A press that is released again before the next
// read is still reported as down by that read, so no click is lost.
#pragma once

// Function 0: returns non-zero (AX) when a driver and a pointer exist; buttons
// receives the number of buttons.
int mouse_driver_reset(int* buttons);
void mouse_driver_show();  // function 1
void mouse_driver_hide();  // function 2
// Function 3: buttons bit 0 left, bit 1 right, bit 2 middle; x and y in pixels.
// The pointer's events waiting in the window are taken in first.
void mouse_driver_read(int* buttons, int* x, int* y);
void mouse_driver_hrange(int min_x, int max_x);  // function 7
void mouse_driver_vrange(int min_y, int max_y);  // function 8
bool mouse_driver_visible();

struct MouseRange {
  int min_x, max_x, min_y, max_y;
};
MouseRange mouse_driver_range();
