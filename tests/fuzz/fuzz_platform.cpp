#include "tests/fuzz/fuzz_platform.h"

#include "platform/api/console_api.h"
#include "platform/api/counter.h"
#include "platform/api/debug_output.h"
#include "platform/api/message_box.h"

namespace {

std::string debugWrites[2];
std::deque<INPUT_RECORD> input;

}  // namespace

namespace fuzz_platform {

const std::string& DebugWrite(int which) { return debugWrites[which]; }

std::deque<INPUT_RECORD>& Input() { return input; }

void ForgetDebugWrites() {
    debugWrites[0].clear();
    debugWrites[1].clear();
}

}  // namespace fuzz_platform

HANDLE GetStdHandle(DWORD) { return reinterpret_cast<HANDLE>(0x100); }
BOOL GetConsoleMode(HANDLE, DWORD* mode) {
    *mode = 0;
    return TRUE;
}
BOOL SetConsoleMode(HANDLE, DWORD) { return TRUE; }
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL) { return TRUE; }
HANDLE CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD, void*) {
    static char handles[2];
    static int made = 0;
    return &handles[made++ % 2];
}
BOOL WriteConsoleOutputW(HANDLE, const CHAR_INFO*, COORD, COORD, SMALL_RECT*) { return TRUE; }
BOOL SetConsoleActiveScreenBuffer(HANDLE) { return TRUE; }
BOOL CloseHandle(HANDLE) { return TRUE; }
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
    static std::int64_t now = 0;
    count->QuadPart = ++now;
    return TRUE;
}
void OutputDebugStringA(const char* text) {
    debugWrites[0] = std::move(debugWrites[1]);
    debugWrites[1] = text;
}
int MessageBoxA(HWND, const char*, const char*, UINT) { return IDOK; }
