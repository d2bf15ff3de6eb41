// Installing a backend: the program starts afresh on it.
#pragma once

#include "platform/backend.h"

// Starts the program afresh on backend: the platform's devices, its commands
// and its request to end, and every piece of the program linked in (see
// common/starting_state.h) are put back as a new process finds them, so a
// run never sees what an earlier run in the same process left behind,
// whichever backend it runs on.
void platform_install_backend(const Backend* backend);
