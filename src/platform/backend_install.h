// Installing a backend: the program starts afresh on it.
#pragma once

#include "platform/backend.h"

// Starts the program afresh on backend: the platform's devices and every
// piece of the program are put back as a new process finds them, so a run
// never sees what an earlier run in the same process left behind.
void platform_install_backend(const Backend* backend);
// Set by the program above the platform: puts its own pieces back in their
// starting state. Called by platform_install_backend after the platform's.
extern void (*on_backend_installed)();
