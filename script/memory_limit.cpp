#include "script/memory_limit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// What the program may use at most, in bytes.
std::uint64_t UsableMemory() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) {
        return 0;
    }
    return status.ullTotalPhys < status.ullTotalVirtual ? status.ullTotalPhys : status.ullTotalVirtual;
#elif defined(__EMSCRIPTEN__)
    return emscripten_get_heap_max();
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::uint64_t usable = pages > 0 && pageSize > 0
                               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                               : 0;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            (usable == 0 || limit.rlim_cur < usable)) {
            usable = limit.rlim_cur;
        }
    }
    return usable;
#endif
}

}  // namespace

void* BudgetedAllocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    MemoryBudget& budget = *static_cast<MemoryBudget*>(ud);
    if (newSize == 0) {
        std::free(block);
        budget.used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && (budget.used > budget.limit || newSize - oldSize > budget.limit - budget.used)) {
        budget.refused = true;
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved == nullptr && newSize > oldSize) {
        return nullptr;
    }
    if (moved == nullptr) {
        // A shrink the C library could not do in place: the old block
        // still holds everything and is big enough.
        moved = block;
    }
    budget.used = budget.used - oldSize + newSize;
    return moved;
}

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// What one of `unit` is worth in bytes, 0 for no unit we know. No unit at
// all is MiB, as the variable always took.
long double UnitBytes(const char* unit, std::size_t length) {
    if (length == 0) {
        return kMebibyte;
    }
    const char* const prefixes = "bkmgt";
    const char* prefix = std::strchr(prefixes, Lower(unit[0]));
    if (prefix == nullptr) {
        return 0;
    }
    const bool bare = length == 1;
    const bool withB = length == 2 && Lower(unit[1]) == 'b';
    const bool withIB = length == 3 && Lower(unit[1]) == 'i' && Lower(unit[2]) == 'b';
    if (!bare && ((*prefix == 'b') || !(withB || withIB))) {
        return 0;
    }
    long double bytes = 1;
    for (const char* p = prefixes; p < prefix; ++p) {
        bytes *= 1024;
    }
    return bytes;
}

// The size `value` gives, in bytes (at most the largest size_t); false for
// a value that is none: no number, a unit we do not know, nothing left.
bool ReadSize(const char* value, std::size_t& bytes) {
    const char* at = value;
    while (Blank(*at)) {
        ++at;
    }
    long double number = 0;
    int digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
        number = number * 10 + (*at - '0');
    }
    if (*at == '.') {
        long double scale = 1;
        for (++at; *at >= '0' && *at <= '9'; ++at, ++digits) {
            scale /= 10;
            number += scale * (*at - '0');
        }
    }
    while (Blank(*at)) {
        ++at;
    }
    const char* unit = at;
    while (*at != '\0' && !Blank(*at)) {
        ++at;
    }
    const std::size_t unitLength = static_cast<std::size_t>(at - unit);
    while (Blank(*at)) {
        ++at;
    }
    const long double worth = UnitBytes(unit, unitLength);
    if (digits == 0 || *at != '\0' || worth == 0) {
        return false;
    }
    const long double total = number * worth;
    const long double most = static_cast<long double>(std::numeric_limits<std::size_t>::max());
    bytes = total >= most ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(total);
    return bytes > 0;
}

bool Unset(const char* value) {
    if (value == nullptr) {
        return true;
    }
    while (Blank(*value)) {
        ++value;
    }
    return *value == '\0';
}

}  // namespace

std::size_t MemoryLimitFrom(const char* value, std::size_t fallback) {
    std::size_t bytes = 0;
    return !Unset(value) && ReadSize(value, bytes) ? bytes : fallback;
}

std::string MemoryLimitComplaint(const char* value, std::size_t fallback) {
    std::size_t bytes = 0;
    if (Unset(value) || ReadSize(value, bytes)) {
        return std::string();
    }
    std::string line = "GRIDHOST_MEMORY_LIMIT=\"";
    line += value;
    line += "\" is no size (give MiB, as 256, or a unit, as 512K, 64M or 1.5G): the ceiling stays at its default, ";
    if (fallback == std::numeric_limits<std::size_t>::max()) {
        line += "none";
    } else {
        line += std::to_string((fallback + kMebibyte / 2) / kMebibyte) + " MiB";
    }
    return line;
}

std::size_t DefaultMemoryLimit() {
    const std::uint64_t usable = UsableMemory();
    if (usable == 0) {
        // Nothing known: as before, no ceiling of ours.
        return std::numeric_limits<std::size_t>::max();
    }
    const std::uint64_t half = usable / 2;
    return half < std::numeric_limits<std::size_t>::max() ? static_cast<std::size_t>(half)
                                                           : std::numeric_limits<std::size_t>::max();
}

std::size_t ChosenMemoryLimit() {
    return MemoryLimitFrom(std::getenv("GRIDHOST_MEMORY_LIMIT"), DefaultMemoryLimit());
}

std::string ChosenMemoryLimitComplaint() {
    return MemoryLimitComplaint(std::getenv("GRIDHOST_MEMORY_LIMIT"), DefaultMemoryLimit());
}
