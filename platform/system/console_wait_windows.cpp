// The wait of the loop that waits, on Windows: the console input handle,
// signalled while input records wait, beside a waitable timer for the
// deadline. A high-resolution timer (Windows 10 from 1803) ends within a
// fraction of a millisecond; a plain one only at the system's timer tick,
// which is then asked to be a millisecond.
#include "platform/api/console_wait.h"

#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

using TimePeriod = UINT(WINAPI*)(UINT);

// winmm's timeBeginPeriod, looked up only where it is needed.
void AskForMillisecondTicks() {
    HMODULE winmm = LoadLibraryW(L"winmm.dll");
    if (winmm != nullptr) {
        const auto begin = reinterpret_cast<TimePeriod>(
            reinterpret_cast<void*>(GetProcAddress(winmm, "timeBeginPeriod")));
        if (begin != nullptr) {
            begin(1);
        }
    }
}

HANDLE MakeTimer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    if (timer == nullptr) {
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        AskForMillisecondTicks();
    }
    return timer;
}

}  // namespace

bool WaitForConsoleInput(std::int64_t deadline) {
    static const HANDLE timer = MakeTimer();
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const std::int64_t left = deadline - now.QuadPart;
    if (left <= 0 || frequency.QuadPart <= 0) {
        return false;
    }
    // In 100 ns units, negative for a time from now.
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(static_cast<double>(left) * 1e7 / static_cast<double>(frequency.QuadPart));
    if (due.QuadPart == 0) {
        due.QuadPart = -1;
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // Records already waiting keep the handle signalled until the next
    // poll takes them: then only the timer counts.
    DWORD waiting = 0;
    const bool watchInput = GetNumberOfConsoleInputEvents(input, &waiting) != FALSE && waiting == 0;
    if (timer == nullptr || SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) == FALSE) {
        const DWORD milliseconds = static_cast<DWORD>(-due.QuadPart / 10000);
        if (!watchInput) {
            Sleep(milliseconds);
            return false;
        }
        return WaitForSingleObject(input, milliseconds) == WAIT_OBJECT_0;
    }
    const HANDLE handles[2] = {timer, input};
    const DWORD woke = WaitForMultipleObjects(watchInput ? 2 : 1, handles, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0) {
        CancelWaitableTimer(timer);
        return true;
    }
    return false;
}
