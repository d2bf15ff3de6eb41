#include "heap_count.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRIM_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIM_HEAP_ASAN 1
#endif
#endif

#ifdef KESTRIM_HEAP_ASAN
// From the sanitizer's allocator interface (its header does not come with
// every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();

long long heap_in_use() {
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
}

#else
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

// The C library's own allocator, under the names it exports for replacements.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Freed blocks that the allocator keeps in its per-thread caches still count
// as used in its own statistics; counting here sees only what the program holds.
std::atomic<long long> live{0};

void* taken(void* p) {
  if (p) live += static_cast<long long>(malloc_usable_size(p));
  return p;
}

size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

long long heap_in_use() { return live.load(); }

extern "C" {

void* malloc(size_t size) { return taken(__libc_malloc(size)); }

void free(void* p) {
  if (!p) return;
  live -= static_cast<long long>(malloc_usable_size(p));
  __libc_free(p);
}

void* calloc(size_t n, size_t size) { return taken(__libc_calloc(n, size)); }

void* realloc(void* p, size_t size) {
  const long long before = p ? static_cast<long long>(malloc_usable_size(p)) : 0;
  void* q = __libc_realloc(p, size);
  if (q) {
    live += static_cast<long long>(malloc_usable_size(q)) - before;
  } else if (p && size == 0) {
    live -= before;  // realloc to nothing frees the block
  }
  return q;
}

void* memalign(size_t alignment, size_t size) { return taken(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t size) { return memalign(page_size(), size); }

void* pvalloc(size_t size) {
  const size_t page = page_size();
  return memalign(page, (size + page - 1) / page * page);
}

}  // extern "C"
#endif
