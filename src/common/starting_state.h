// The state a new process finds the program in, put back each time a backend
// is installed, so that a run is the same as the first run of a new process
// whichever backend it runs on, and a test program passes run whole in one
// process, in any order.
//
// Every piece that keeps state between calls (a global, a file-local flag or
// buffer), the platform's devices as much as the layers above them, puts its
// own back with a function of its own, named once in its own file beside
// that state:
//
//     const StartingState keyboard_start(reset_keyboard_state);
//
// platform_install_backend calls every function so named, once the new
// backend is in place. Only the pieces linked into a program are named, so a
// test program of the lower layers puts back just those. The functions run in
// no set order: each puts back its own state and calls nothing of another
// piece.
#pragma once

class StartingState {
 public:
  explicit StartingState(void (*reset)());
};

// Calls every function named with StartingState.
void restore_starting_state();
