// Installing a backend: the program starts afresh on it.
#pragma once

#include "platform/backend.h"

// Starts the program afresh on backend: every piece of the program linked in,
// the platform's devices, its commands and its request to end among them (see
// common/starting_state.h), is put back as a new process finds it, so a
// run never sees what an earlier run in the same process left behind,
// whichever backend it runs on.
void platform_install_backend(const Backend* backend);
