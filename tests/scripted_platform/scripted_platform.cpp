#include "tests/scripted_platform/scripted_platform.h"

#include <climits>
#include <cstring>
#include <unistd.h>

#include "platform/console_api.h"
#include "platform/counter.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/module_file_name.h"

namespace scripted {

Platform& Recorded() {
    static Platform platform;
    return platform;
}

void Reset() {
    Recorded() = Platform();
}

INPUT_RECORD KeyRecord(WORD virtualKey, bool down) {
    INPUT_RECORD record;
    std::memset(&record, 0, sizeof record);
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    return record;
}

INPUT_RECORD MouseRecord(SHORT x, SHORT y, DWORD buttons, DWORD flags) {
    INPUT_RECORD record;
    std::memset(&record, 0, sizeof record);
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = COORD{x, y};
    record.Event.MouseEvent.dwButtonState = buttons;
    record.Event.MouseEvent.dwEventFlags = flags;
    return record;
}

INPUT_RECORD FocusRecord(bool focus) {
    INPUT_RECORD record;
    std::memset(&record, 0, sizeof record);
    record.EventType = FOCUS_EVENT;
    record.Event.FocusEvent.bSetFocus = focus ? TRUE : FALSE;
    return record;
}

}  // namespace scripted

using scripted::Recorded;

HANDLE GetStdHandle(DWORD stdHandle) {
    Recorded().calls.push_back("GetStdHandle");
    return stdHandle == STD_INPUT_HANDLE ? Recorded().inputHandle : nullptr;
}

BOOL SetConsoleMode(HANDLE consoleHandle, DWORD mode) {
    Recorded().calls.push_back("SetConsoleMode");
    Recorded().consoleModeHandle = consoleHandle;
    Recorded().consoleMode = mode;
    return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handlerRoutine, BOOL add) {
    Recorded().calls.push_back("SetConsoleCtrlHandler");
    if (add) {
        Recorded().ctrlHandler = handlerRoutine;
    }
    return TRUE;
}

HANDLE CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD, void*) {
    Recorded().calls.push_back("CreateConsoleScreenBuffer");
    HANDLE handle = reinterpret_cast<HANDLE>(Recorded().nextHandle++);
    Recorded().created.push_back(handle);
    return handle;
}

BOOL WriteConsoleOutputW(HANDLE consoleOutput, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion) {
    Recorded().calls.push_back("WriteConsoleOutputW");
    scripted::BufferWrite write;
    write.handle = consoleOutput;
    write.cells.assign(buffer, buffer + bufferSize.X * bufferSize.Y);
    write.bufferSize = bufferSize;
    write.bufferCoord = bufferCoord;
    write.region = *writeRegion;
    Recorded().writes.push_back(std::move(write));
    return TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE consoleOutput) {
    Recorded().calls.push_back("SetConsoleActiveScreenBuffer");
    Recorded().activations.push_back(consoleOutput);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    Recorded().calls.push_back("CloseHandle");
    Recorded().closed.push_back(object);
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE, DWORD* numberOfEvents) {
    Recorded().calls.push_back("GetNumberOfConsoleInputEvents");
    *numberOfEvents = static_cast<DWORD>(Recorded().input.size());
    return TRUE;
}

BOOL ReadConsoleInputW(HANDLE, INPUT_RECORD* buffer, DWORD length, DWORD* numberOfEventsRead) {
    Recorded().calls.push_back("ReadConsoleInputW");
    DWORD read = 0;
    while (read < length && !Recorded().input.empty()) {
        buffer[read++] = Recorded().input.front();
        Recorded().input.pop_front();
    }
    *numberOfEventsRead = read;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    Recorded().calls.push_back("QueryPerformanceFrequency");
    frequency->QuadPart = Recorded().frequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    Recorded().calls.push_back("QueryPerformanceCounter");
    ++Recorded().counterReads;
    count->QuadPart = Recorded().counter ? Recorded().counter() : 0;
    return TRUE;
}

void OutputDebugStringA(const char* text) {
    Recorded().calls.push_back("OutputDebugStringA");
    Recorded().debugWrites.emplace_back(text);
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    Recorded().calls.push_back("MessageBoxA");
    Recorded().boxes.push_back({caption, text, type});
    return IDOK;
}
