// Allocation failures injected around Lua's default allocator. The test
// binaries that use this are linked with -Wl,--wrap=realloc, so every
// realloc call of the library's allocator comes through here first; the
// library itself stays unchanged.
#pragma once

#include <cstddef>

namespace failing_allocator {

// From now on, refuse every block larger than `bytes` (0: no limit).
void RefuseBlocksLargerThan(std::size_t bytes);
// Let `count` more allocations through, then refuse every one after them.
void RefuseAfter(long count);
// Back to passing every call on.
void Reset();
// Allocations (realloc calls with a nonzero size) seen so far.
long Allocations();

}  // namespace failing_allocator
