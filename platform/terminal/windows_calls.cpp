// The console, message box and debugger output calls over the process's one
// terminal session. The Windows API these stand in for is global, so the
// session is the one object of this file, started by whichever call comes
// first.
#include <cstdint>

#include "platform/console_api.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/console_stand_in.h"
#include "platform/terminal/terminal_session.h"

namespace {

constexpr int kPictureColumns = 80;
constexpr int kPictureRows = 25;

TerminalSession session;

void FinishAtExit() {
    session.Finish();
}

TerminalSession& Session() {
    session.Start(FinishAtExit);
    return session;
}

// A stray handle is refused, not used.
Picture* PictureOf(HANDLE handle) {
    return Session().FindPicture(handle);
}

}  // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
    Session();
    return StdHandle(stdHandle);
}

BOOL SetConsoleMode(HANDLE consoleHandle, DWORD mode) {
    if (consoleHandle != StdHandle(STD_INPUT_HANDLE)) {
        return FALSE;
    }
    Session().SetInputMode((mode & ENABLE_PROCESSED_INPUT) != 0);
    return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handlerRoutine, BOOL add) {
    Session();
    SetControlRoutine(add != FALSE ? handlerRoutine : nullptr);
    return TRUE;
}

HANDLE CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD, void*) {
    return Session().CreatePicture(kPictureColumns, kPictureRows);
}

BOOL WriteConsoleOutputW(HANDLE consoleOutput, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion) {
    Picture* picture = PictureOf(consoleOutput);
    if (picture == nullptr || buffer == nullptr || writeRegion == nullptr) {
        return FALSE;
    }
    WriteRegion(picture->cells.data(), picture->width, picture->height, buffer, bufferSize,
                bufferCoord, *writeRegion);
    Session().Changed(picture);
    return TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE consoleOutput) {
    Picture* picture = PictureOf(consoleOutput);
    if (picture == nullptr) {
        return FALSE;
    }
    Session().Display(picture);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    Picture* picture = PictureOf(object);
    if (picture == nullptr) {
        return FALSE;
    }
    Session().DestroyPicture(picture);
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE consoleInput, DWORD* numberOfEvents) {
    if (consoleInput != StdHandle(STD_INPUT_HANDLE) || numberOfEvents == nullptr) {
        return FALSE;
    }
    *numberOfEvents = Session().WaitingInput();
    return TRUE;
}

BOOL ReadConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    if (consoleInput != StdHandle(STD_INPUT_HANDLE) || buffer == nullptr ||
        numberOfEventsRead == nullptr) {
        return FALSE;
    }
    *numberOfEventsRead = Session().ReadInput(buffer, length);
    return TRUE;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    const bool error = (type & 0xF0) == MB_ICONERROR;
    return Session().ShowMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "", error);
}

void OutputDebugStringA(const char* text) {
    Session().WriteDebug(text != nullptr ? text : "");
}
