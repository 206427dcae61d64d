// The platform stand-in that test binaries link in place of the terminal: it
// records every call with its arguments, hands out input records that a
// test queues, and reads a counter that the test controls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console_api.h"

namespace scripted {

struct BufferWrite {
    HANDLE handle;
    std::vector<CHAR_INFO> cells;
    COORD bufferSize;
    COORD bufferCoord;
    SMALL_RECT region;
};

struct MessageBoxShown {
    std::string caption;
    std::string text;
    UINT type;
};

struct Platform {
    // Every call in order, by name ("CreateConsoleScreenBuffer", ...).
    std::vector<std::string> calls;

    HANDLE inputHandle = reinterpret_cast<HANDLE>(std::uintptr_t{0x100});
    DWORD consoleMode = 0;
    HANDLE consoleModeHandle = nullptr;
    PHANDLER_ROUTINE ctrlHandler = nullptr;

    std::uintptr_t nextHandle = 1;
    std::vector<HANDLE> created;
    std::vector<HANDLE> closed;
    std::vector<HANDLE> activations;
    std::vector<BufferWrite> writes;

    // Records delivered by the next polls, oldest first.
    std::deque<INPUT_RECORD> input;

    std::int64_t frequency = 1000000000;
    // Gives each counter read; by default a clock that never moves.
    std::function<std::int64_t()> counter;
    int counterReads = 0;

    std::vector<MessageBoxShown> boxes;
    // Each OutputDebugStringA call, as its own entry.
    std::vector<std::string> debugWrites;

    // The handle of the buffer last made active, or null.
    HANDLE Displayed() const { return activations.empty() ? nullptr : activations.back(); }
};

// The one recorder; Reset() makes it new.
Platform& Recorded();
void Reset();

INPUT_RECORD KeyRecord(WORD virtualKey, bool down);
INPUT_RECORD MouseRecord(SHORT x, SHORT y, DWORD buttons, DWORD flags);
INPUT_RECORD FocusRecord(bool focus);

}  // namespace scripted
