// The Windows console, message box and debugger output calls, made over
// the process's one terminal session. The Windows API these stand in for is global, so the
// session is the one object of this file, started by whichever call comes
// first.
#include <csignal>
#include <cstdint>
#include <new>

#include "platform/api/windows_console_api.h"
#include "platform/api/console_wait.h"
#include "platform/api/debug_output.h"
#include "platform/api/game_keys.h"
#include "platform/api/grid_size.h"
#include "platform/stand_in/console_stand_in.h"
#include "platform/api/message_box.h"
#include "platform/api/screen_hold.h"
#include "platform/api/screenless.h"
#include "platform/terminal/session/terminal_session.h"

namespace {

TerminalSession session;
// What SetConsoleMode last set; written from a signal handler too.
volatile std::sig_atomic_t inputMode = kStartingInputMode;

void FinishAtExit() {
    session.Finish();
}

TerminalSession& StartedSession() {
    session.Start(FinishAtExit);
    return session;
}

// A stray handle is refused, not used.
MemoryScreenBuffer* BufferOf(HANDLE handle) {
    return StartedSession().FindBuffer(handle);
}

}  // namespace

BOOL SetConsoleTitleA(const char* title) {
    StartedSession().SetTitle(title != nullptr ? title : "");
    return TRUE;
}

DWORD GetConsoleTitleA(char*, DWORD) {
    return 0;
}

HANDLE GetStdHandle(DWORD stdHandle) {
    StartedSession();
    return StdHandle(stdHandle);
}

BOOL GetConsoleMode(HANDLE consoleHandle, DWORD* mode) {
    return ReportInputMode(consoleHandle, mode, static_cast<DWORD>(inputMode));
}

BOOL SetConsoleMode(HANDLE consoleHandle, DWORD mode) {
    if (consoleHandle != StdHandle(STD_INPUT_HANDLE)) {
        return FALSE;
    }
    inputMode = static_cast<std::sig_atomic_t>(mode);
    // Line input is the terminal's own mode, which it gets back when the
    // program leaves or a signal ends it: asked for, it changes nothing
    // now. So the control routine may ask for it in a signal handler.
    if ((mode & ENABLE_LINE_INPUT) == 0) {
        StartedSession().SetInputMode((mode & ENABLE_PROCESSED_INPUT) != 0);
    }
    return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handlerRoutine, BOOL add) {
    StartedSession().SetControlRoutine(add != FALSE ? handlerRoutine : nullptr);
    return TRUE;
}

HANDLE CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD, void*) {
    return StartedSession().CreateBuffer(kGridColumns, kGridRows);
}

BOOL WriteConsoleOutputW(HANDLE consoleOutput, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion) {
    MemoryScreenBuffer* picture = BufferOf(consoleOutput);
    if (picture == nullptr || buffer == nullptr || writeRegion == nullptr) {
        return FALSE;
    }
    WriteRegion(picture->cells.data(), picture->width, picture->height, buffer, bufferSize,
                bufferCoord, *writeRegion);
    StartedSession().RedrawIfShown(picture);
    return TRUE;
}

BOOL SetConsoleActiveScreenBuffer(HANDLE consoleOutput) {
    MemoryScreenBuffer* picture = BufferOf(consoleOutput);
    if (picture == nullptr) {
        return FALSE;
    }
    StartedSession().Display(picture);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    MemoryScreenBuffer* picture = BufferOf(object);
    if (picture == nullptr) {
        return FALSE;
    }
    StartedSession().DestroyBuffer(picture);
    return TRUE;
}

BOOL GetNumberOfConsoleInputEvents(HANDLE consoleInput, DWORD* numberOfEvents) {
    return CountInputEvents(consoleInput, numberOfEvents, [] { return StartedSession().WaitingInput(); });
}

BOOL PeekConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    return TakeInputEvents(consoleInput, buffer, length, numberOfEventsRead,
                           [](INPUT_RECORD* records, DWORD count) { return StartedSession().PeekInput(records, count); });
}

BOOL ReadConsoleInputW(HANDLE consoleInput, INPUT_RECORD* buffer, DWORD length,
                       DWORD* numberOfEventsRead) {
    return TakeInputEvents(consoleInput, buffer, length, numberOfEventsRead,
                           [](INPUT_RECORD* records, DWORD count) { return StartedSession().ReadInput(records, count); });
}

// The counter is the monotonic clock in nanoseconds (monotonic_clock.cpp).
bool WaitForConsoleInput(std::int64_t deadline) {
    return StartedSession().WaitInput(deadline);
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    const bool error = (type & 0xF0) == MB_ICONERROR;
    try {
        return StartedSession().ShowMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "", error);
    } catch (const std::bad_alloc&) {
        // Memory ran out outside Lua's share: no box, but a word that
        // stays after the exit, and the run goes on to its end.
        StartedSession().ReportUnshownBox(caption != nullptr ? caption : "");
        return IDOK;
    }
}

void OutputDebugStringA(const char* text) {
    StartedSession().WriteDebug(text != nullptr ? text : "");
}

void HoldScreen(bool hold) {
    StartedSession().Hold(hold);
}

void RunScreenless() {
    session.StartWithoutTerminal();
}

void ReportEveryKey() {
    StartedSession().ReportEveryKey();
}

// A terminal has no touch keys of its own.
void OfferTouchKeys(const char*) {}
