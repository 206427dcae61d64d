#include "tests/support/scripted_platform.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/api/windows_console_api.h"
#include "platform/api/console_wait.h"
#include "platform/api/counter.h"
#include "platform/api/debug_output.h"
#include "platform/api/game_keys.h"
#include "platform/api/message_box.h"
#include "platform/api/screenless.h"
#include "platform/api/module_file_name.h"
#include "tests/support/input_records.h"

namespace scripted {

Platform& Recorded() {
    static Platform platform;
    return platform;
}

void Reset() {
    Recorded() = Platform();
}

}  // namespace scripted

using scripted::Recorded;

namespace {

// One write per line, so that the lines of a child process arrive whole.
void Echo(const std::string& line) {
    const std::string text = line + "\n";
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

void Note(const char* name) {
    Recorded().calls.push_back(name);
    if (Recorded().echoCalls) {
        Echo(name);
    }
}

}  // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
    Note("GetStdHandle");
    return stdHandle == STD_INPUT_HANDLE ? Recorded().inputHandle : nullptr;
}

BOOL GetConsoleMode(HANDLE consoleHandle, DWORD* mode) {
    Note("GetConsoleMode");
    if (Recorded().getModeFails || consoleHandle != Recorded().inputHandle) {
        return FALSE;
    }
    *mode = Recorded().consoleMode;
    return TRUE;
}

BOOL SetConsoleMode(HANDLE consoleHandle, DWORD mode) {
    Recorded().calls.push_back("SetConsoleMode");
    if (Recorded().echoCalls) {
        char line[40];
        std::snprintf(line, sizeof line, "SetConsoleMode mode=0x%x", static_cast<unsigned>(mode));
        Echo(line);
    }
    Recorded().consoleModeHandle = consoleHandle;
    Recorded().consoleMode = mode;
    Recorded().modesSet.push_back(mode);
    return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handlerRoutine, BOOL add) {
    Note("SetConsoleCtrlHandler");
    Recorded().ctrlHandlerAdd = add;
    if (add) {
        Recorded().ctrlHandler = handlerRoutine;
    }
    return TRUE;
}

HANDLE CreateConsoleScreenBuffer(DWORD desiredAccess, DWORD shareMode,
                                 const void* securityAttributes, DWORD flags,
                                 void* screenBufferData) {
    Note("CreateConsoleScreenBuffer");
    Recorded().creations.push_back(
        {desiredAccess, shareMode, securityAttributes, flags, screenBufferData});
    HANDLE handle = Recorded().createReturnsNull
                        ? nullptr
                        : reinterpret_cast<HANDLE>(Recorded().nextHandle++);
    Recorded().created.push_back(handle);
    return handle;
}

BOOL WriteConsoleOutputW(HANDLE consoleOutput, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion) {
    Note("WriteConsoleOutputW");
    scripted::BufferWrite write;
    write.handle = consoleOutput;
    write.cells.assign(buffer, buffer + bufferSize.X * bufferSize.Y);
    write.bufferSize = bufferSize;
    write.bufferCoord = bufferCoord;
    write.region = *writeRegion;
    Recorded().writes.push_back(std::move(write));
    return Recorded().outputCallsFail ? FALSE : TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE consoleOutput) {
    Note("SetConsoleActiveScreenBuffer");
    Recorded().activations.push_back(consoleOutput);
    return Recorded().outputCallsFail ? FALSE : TRUE;
}

BOOL CloseHandle(HANDLE object) {
    Note("CloseHandle");
    Recorded().closed.push_back(object);
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE consoleInput, DWORD* numberOfEvents) {
    Note("GetNumberOfConsoleInputEvents");
    Recorded().inputHandlesUsed.push_back(consoleInput);
    *numberOfEvents = Recorded().waitingReported != 0
                          ? Recorded().waitingReported
                          : static_cast<DWORD>(Recorded().input.size());
    return TRUE;
}

BOOL PeekConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    Note("PeekConsoleInputW");
    Recorded().inputHandlesUsed.push_back(consoleInput);
    Recorded().peekLengths.push_back(length);
    const std::deque<INPUT_RECORD>& input = Recorded().input;
    const DWORD seen = static_cast<DWORD>(std::min<std::size_t>(length, input.size()));
    std::copy(input.begin(), input.begin() + seen, buffer);
    *numberOfEventsRead = seen;
    return TRUE;
}

BOOL ReadConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    Note("ReadConsoleInputW");
    Recorded().inputHandlesUsed.push_back(consoleInput);
    Recorded().readLengths.push_back(length);
    DWORD read = 0;
    while (read < length && read < Recorded().readLimit && !Recorded().input.empty()) {
        buffer[read++] = Recorded().input.front();
        Recorded().input.pop_front();
    }
    *numberOfEventsRead = read;
    // What the read did not fill is junk that a reader must not look at:
    // make it junk that would show, a move to (-7, -7) with both buttons.
    // The first records past the read are enough to show it.
    for (DWORD i = read; i < length && i - read < 64; ++i) {
        buffer[i] = records::MouseRecord(-7, -7, FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED,
                                          MOUSE_MOVED);
    }
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    Note("QueryPerformanceFrequency");
    frequency->QuadPart = Recorded().frequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    Note("QueryPerformanceCounter");
    ++Recorded().counterReads;
    count->QuadPart = Recorded().counter ? Recorded().counter() : 0;
    Recorded().counterValues.push_back(count->QuadPart);
    return TRUE;
}

bool WaitForConsoleInput(std::int64_t deadline) {
    Note("WaitForConsoleInput");
    Recorded().waits.push_back(deadline);
    return Recorded().wait ? Recorded().wait(deadline) : false;
}

void ReportEveryKey() {
    Note("ReportEveryKey");
}

void OfferTouchKeys(const char* names) {
    Note("OfferTouchKeys");
    Recorded().touchKeys.emplace_back(names);
}

void OutputDebugStringA(const char* text) {
    Note("OutputDebugStringA");
    Recorded().debugWrites.emplace_back(text);
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    Recorded().calls.push_back("MessageBoxA");
    if (Recorded().echoCalls) {
        char style[16];
        std::snprintf(style, sizeof style, "0x%02X", type);
        Echo(std::string("MessageBoxA caption=") + caption + " type=" + style + " text=" + text);
    }
    Recorded().boxes.push_back({caption, text, type});
    return IDOK;
}

void RunScreenless() {
    Recorded().calls.push_back("RunScreenless");
}
