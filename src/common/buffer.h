// A byte buffer owned by whoever holds it; empty when the memory cannot be
// had, so the caller carries on without it as the program always has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

using ByteBuffer = std::unique_ptr<uint8_t[]>;

inline ByteBuffer try_allocate(size_t bytes) {
  return ByteBuffer(new (std::nothrow) uint8_t[bytes]);
}
