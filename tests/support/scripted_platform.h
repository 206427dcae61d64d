// The platform stand-in that test binaries link in place of the terminal: it
// records every call with its arguments, hands out input records that a
// test queues, and reads a counter that the test controls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"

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

// The arguments of one CreateConsoleScreenBuffer call.
struct BufferCreation {
    DWORD desiredAccess;
    DWORD shareMode;
    const void* securityAttributes;
    DWORD flags;
    void* screenBufferData;
};

// A Windows 10 console's own input mode: line input, echo, mouse, insert,
// QuickEdit and the flags that carry them.
constexpr DWORD kFoundInputMode = 0x1F7;

struct Platform {
    // Every call in order, by name ("CreateConsoleScreenBuffer", ...).
    std::vector<std::string> calls;
    // Also writes each call (a box with its caption, style and text) to
    // standard error as it happens: what a child process that never returns,
    // such as one ended by a Lua panic, leaves for its parent to read.
    bool echoCalls = false;

    HANDLE inputHandle = reinterpret_cast<HANDLE>(std::uintptr_t{0x100});
    // The input mode, as GetConsoleMode reads it and SetConsoleMode sets it.
    DWORD consoleMode = kFoundInputMode;
    HANDLE consoleModeHandle = nullptr;
    // Each mode set, in order.
    std::vector<DWORD> modesSet;
    // GetConsoleMode then fails, as on a handle that is no console.
    bool getModeFails = false;
    PHANDLER_ROUTINE ctrlHandler = nullptr;
    BOOL ctrlHandlerAdd = FALSE;

    std::uintptr_t nextHandle = 1;
    std::vector<HANDLE> created;
    std::vector<BufferCreation> creations;
    // CreateConsoleScreenBuffer then fails with a null handle.
    bool createReturnsNull = false;
    std::vector<HANDLE> closed;
    std::vector<HANDLE> activations;
    std::vector<BufferWrite> writes;
    // WriteConsoleOutputW and SetConsoleActiveScreenBuffer then report failure.
    bool outputCallsFail = false;

    // Records delivered by the next polls, oldest first.
    std::deque<INPUT_RECORD> input;
    // The handle given to each GetNumberOfConsoleInputEvents,
    // PeekConsoleInputW and ReadConsoleInputW call, and the length asked of
    // each peek and each read.
    std::vector<HANDLE> inputHandlesUsed;
    std::vector<DWORD> peekLengths;
    std::vector<DWORD> readLengths;
    // When nonzero, the count of waiting records reported in place of the
    // length of `input`.
    DWORD waitingReported = 0;
    // At most this many records are handed out by one read; the rest of
    // the reader's array is filled with records it must not look at.
    DWORD readLimit = UINT32_MAX;

    std::int64_t frequency = 1000000000;
    // Gives each counter read; by default a clock that never moves.
    std::function<std::int64_t()> counter;
    int counterReads = 0;
    // Each value handed out, in order.
    std::vector<std::int64_t> counterValues;

    // Each WaitForConsoleInput deadline, in order, and what answers it
    // (whether it ended early); without one it ends at its deadline at once.
    std::vector<std::int64_t> waits;
    std::function<bool(std::int64_t deadline)> wait;
    // The names of each OfferTouchKeys call.
    std::vector<std::string> touchKeys;

    std::vector<MessageBoxShown> boxes;
    // Each OutputDebugStringA call, as its own entry.
    std::vector<std::string> debugWrites;

    // The handle of the buffer last made active, or null.
    HANDLE Displayed() const { return activations.empty() ? nullptr : activations.back(); }
};

// The one recorder; Reset() makes it new.
Platform& Recorded();
void Reset();

}  // namespace scripted
