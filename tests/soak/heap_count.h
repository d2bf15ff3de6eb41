// Bytes the process holds on the heap, malloc and new alike, counted exactly:
// the test replaces the allocator's entry points and counts every block taken
// and given back (under the address sanitizer, whose allocator keeps the same
// count, its figure is used instead).
#pragma once
#include <cstddef>

long long heap_in_use();
