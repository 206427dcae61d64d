#include "bench/null_platform.h"

#include <time.h>

#include <cstdio>
#include <cstdint>

#include "bench/allocation_counter.h"
#include "platform/api/console_api.h"
#include "platform/api/counter.h"
#include "platform/api/debug_output.h"
#include "platform/api/message_box.h"

namespace {

CounterLog counterLog{};
std::uintptr_t nextHandle = 1;

}  // namespace

const CounterLog& LoggedCounter() {
    return counterLog;
}

void ResetCounterLog() {
    counterLog = CounterLog{};
}

HANDLE GetStdHandle(DWORD) {
    return reinterpret_cast<HANDLE>(std::uintptr_t{0x100});
}

BOOL GetConsoleMode(HANDLE, DWORD* mode) {
    *mode = 0;
    return TRUE;
}

BOOL SetConsoleMode(HANDLE, DWORD) {
    return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL) {
    return TRUE;
}

HANDLE CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD, void*) {
    return reinterpret_cast<HANDLE>(nextHandle++);
}

BOOL WriteConsoleOutputW(HANDLE, const CHAR_INFO*, COORD, COORD, SMALL_RECT*) {
    ++counterLog.presents;
    return TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE) {
    return TRUE;
}

BOOL CloseHandle(HANDLE) {
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE, DWORD* numberOfEvents) {
    *numberOfEvents = 0;
    return TRUE;
}

BOOL PeekConsoleInputW(HANDLE, INPUT_RECORD*, DWORD, DWORD* numberOfEventsRead) {
    *numberOfEventsRead = 0;
    return TRUE;
}

BOOL ReadConsoleInputW(HANDLE, INPUT_RECORD*, DWORD, DWORD* numberOfEventsRead) {
    *numberOfEventsRead = 0;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    count->QuadPart = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    ++counterLog.reads;
    const std::uint64_t allocations = AllocationCount();
    if (counterLog.reads == 2) {
        counterLog.allocationsAtFirstPass = allocations;
    }
    counterLog.allocationsAtLatestRead = allocations;
    return TRUE;
}

void OutputDebugStringA(const char*) {}

// A script error in a benchmark script is a fault of the benchmark: say so.
int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}
