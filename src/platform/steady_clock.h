// The one monotonic millisecond clock of the process, counted from its first
// reading; the backends and the platform's own default share it.
#pragma once
#include <cstdint>

uint64_t steady_now_ms();
