#include "tests/support/null_platform.h"

#include <time.h>

#include <cstdio>

#include "platform/api/windows_console_api.h"
#include "platform/api/console_wait.h"
#include "platform/api/counter.h"
#include "platform/api/debug_output.h"
#include "platform/api/game_keys.h"
#include "platform/api/message_box.h"
#include "platform/api/screenless.h"

namespace {

std::deque<INPUT_RECORD> input;
std::string debugWrites[2];
null_platform::CounterLog counterLog{};
std::uint64_t (*counterSample)() = nullptr;
std::uintptr_t nextHandle = 1;

}  // namespace

namespace null_platform {

std::deque<INPUT_RECORD>& Input() {
    return input;
}

const std::string& DebugWrite(int which) {
    return debugWrites[which];
}

void ForgetDebugWrites() {
    debugWrites[0].clear();
    debugWrites[1].clear();
}

const CounterLog& LoggedCounter() {
    return counterLog;
}

void ResetCounterLog(std::uint64_t (*sample)()) {
    counterLog = CounterLog{};
    counterSample = sample;
}

}  // namespace null_platform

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
    return TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE) {
    return TRUE;
}

BOOL CloseHandle(HANDLE) {
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE, DWORD* count) {
    *count = static_cast<DWORD>(input.size());
    return TRUE;
}

BOOL PeekConsoleInputW(HANDLE, INPUT_RECORD* records, DWORD length, DWORD* read) {
    *read = 0;
    for (; *read < length && *read < input.size(); ++*read) {
        records[*read] = input[*read];
    }
    return TRUE;
}

BOOL ReadConsoleInputW(HANDLE, INPUT_RECORD* records, DWORD length, DWORD* read) {
    *read = 0;
    for (; *read < length && !input.empty(); ++*read) {
        records[*read] = input.front();
        input.pop_front();
    }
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
    const std::uint64_t sample = counterSample != nullptr ? counterSample() : 0;
    if (counterLog.reads == 2) {
        counterLog.sampleAtFirstPass = sample;
    }
    counterLog.sampleAtLatestRead = sample;
    return TRUE;
}

// A sleep on the same clock; nothing arrives meanwhile.
bool WaitForConsoleInput(std::int64_t deadline) {
    const timespec until{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    return false;
}

// Copied into the strings' own room: after the first long write, no
// allocation.
void ReportEveryKey() {}

void OfferTouchKeys(const char*) {}

void OutputDebugStringA(const char* text) {
    debugWrites[0].swap(debugWrites[1]);
    debugWrites[1].assign(text);
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return IDOK;
}

void RunScreenless() {}
