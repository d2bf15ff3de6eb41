// An X server of the benchmarks' own (Xvfb on a free display, the tests'
// support/x_server.h), so the figures of the real window are taken in a real
// window wherever they run, and the programs the window figures start.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/x_server.h"

namespace bench {

using Display = XServer;

// Points this process's SDL at the display (X11, no audio device).
void use_display(const Display& display);

// Starts argv in cwd with the display set, output thrown away; -1 on failure.
pid_t start_program(const std::vector<std::string>& argv, const std::string& cwd,
                    const Display& display);
// Ends a program started so: SIGTERM, then SIGKILL after timeout_ms.
void end_program(pid_t pid, int timeout_ms = 5000);

// Milliseconds on the monotonic clock.
double now_ms();

}  // namespace bench
