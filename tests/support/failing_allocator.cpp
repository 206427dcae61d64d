#include "tests/support/failing_allocator.h"

#include <cstdlib>

extern "C" void* __real_realloc(void* block, std::size_t size);
extern "C" void* __wrap_realloc(void* block, std::size_t size);

namespace {

// One test process injects one fault at a time; the state is plain data so
// that the wrapper can run before and after any constructor.
std::size_t largestBlock = 0;
long allowed = -1;  // allocations still let through; -1: unlimited
long allocations = 0;

}  // namespace

namespace failing_allocator {

void RefuseBlocksLargerThan(std::size_t bytes) { largestBlock = bytes; }

void RefuseAfter(long count) { allowed = count; }

void Reset() {
    largestBlock = 0;
    allowed = -1;
}

long Allocations() { return allocations; }

}  // namespace failing_allocator

extern "C" void* __wrap_realloc(void* block, std::size_t size) {
    if (size != 0) {
        ++allocations;
        if (largestBlock != 0 && size > largestBlock) {
            return nullptr;
        }
        if (allowed == 0) {
            return nullptr;
        }
        if (allowed > 0) {
            --allowed;
        }
    }
    return __real_realloc(block, size);
}
