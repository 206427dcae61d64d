// Counts every heap allocation the process makes. The benchmark binaries
// replace malloc, calloc, realloc and the aligned forms with counting ones
// that forward to the C library; operator new and Lua's allocator both end
// in malloc or realloc, so one count covers the host, Lua and the C++
// library alike.
#pragma once

#include <cstdint>

// Allocations (including reallocations) made so far by the whole process.
std::uint64_t AllocationCount();
