// The Lua state's allocator with a ceiling, so that a runaway script gets
// Lua's "not enough memory" error, which the host reports and survives,
// instead of taking all the machine's memory until the system ends the
// program. The ceiling is half the memory the program may use (physical
// memory, or less where a limit on the process says so); the environment
// variable GRIDHOST_MEMORY_LIMIT, a size (MiB by default), replaces it for a
// game that needs more or a user who wants less.
#pragma once

#include <cstddef>
#include <string>

struct MemoryBudget {
    std::size_t limit = 0;
    std::size_t used = 0;  // what the state holds now
    // A block was refused since the host last collected: Lua 5.1 does not
    // collect when memory runs out, so garbage could fill the budget for
    // good.
    bool refused = false;
};

// A lua_Alloc over realloc and free that refuses to grow past the budget
// (`ud`). Shrinking and freeing always succeed, as Lua needs them to.
void* BudgetedAllocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);

// The limit that GRIDHOST_MEMORY_LIMIT's `value` gives: a positive number,
// a fraction too, of MiB, or of the unit after it (B, K, M, G or T, each
// also as KB or KiB..., any case, counted in 1024s), blanks around it
// allowed; `fallback` for a null or empty value and for one that is no
// such size (see MemoryLimitComplaint).
std::size_t MemoryLimitFrom(const char* value, std::size_t fallback);

// What to tell the user about `value`, as a line without its end: empty
// when it is unset or a size, otherwise that it is none and that the
// ceiling stays at `fallback`.
std::string MemoryLimitComplaint(const char* value, std::size_t fallback);

// The ceiling when nothing is set: half of the smaller of physical memory
// and the process's address space or data limit; in the browser half of
// the most the page's memory can grow to.
std::size_t DefaultMemoryLimit();

// The limit in force: the variable's, else the default.
std::size_t ChosenMemoryLimit();
// MemoryLimitComplaint about the variable and the default.
std::string ChosenMemoryLimitComplaint();
