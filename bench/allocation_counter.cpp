#include "bench/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Relaxed: only the totals matter, read after the measured code has run.
std::atomic<std::uint64_t> allocations{0};

void CountOne() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

extern "C" {

void* malloc(std::size_t size) {
    CountOne();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    CountOne();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    // Lua frees through realloc(p, 0) too; only a call that may hand out
    // memory counts.
    if (size != 0) {
        CountOne();
    }
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) {
    CountOne();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    CountOne();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    CountOne();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

}  // extern "C"
