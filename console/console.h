// The 80 x 25 cell console: two screen buffers (draw into `back`, show
// `front`), the input state that each poll leaves, and the control handler.
#pragma once

#include <cstdint>

#include "console/key_state.h"
#include "platform/api/windows_console_api.h"

struct ConsoleTape;

using Cell = CHAR_INFO;

// One console screen buffer with its picture.
class ScreenBuffer {
public:
    ScreenBuffer(std::int32_t width, std::int32_t height);
    ~ScreenBuffer();
    ScreenBuffer(const ScreenBuffer&) = delete;
    ScreenBuffer& operator=(const ScreenBuffer&) = delete;

    Cell* cells;
    HANDLE handle;
    std::int32_t width;
    std::int32_t height;
};

class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Takes the waiting console input events into the input fields, up to
    // the first that would undo a change made in the same poll.
    void PollInput();
    // Shows `back`, then exchanges `back` and `front`. Writing `back`'s
    // cells draws nothing (it is not the buffer on show); making it the
    // active screen buffer is what renders the frame, whole.
    void Present();

    std::int32_t rows;
    std::int32_t columns;
    bool leftDown;
    bool prevLeftDown;
    bool rightDown;
    bool enterDown;
    bool prevEnterDown;
    bool escapeDown;
    bool prevEscapeDown;
    std::int32_t cursorX;
    std::int32_t cursorY;
    ScreenBuffer* back;
    ScreenBuffer* front;
    // Every key, the middle button, the wheel and typed text, once a game
    // wants them; the poll's rule above holds for them as for the flags.
    KeyState keys;
    // Where polls take their records from and leave them when a run is
    // kept or played back (console_tape.h); null otherwise.
    ConsoleTape* tape;

private:
    void TakeHeldAllAlong(const INPUT_RECORD& record);
};

// Puts the console's input mode back as the program found it, then answers
// the close event as handled; every other event keeps the system's default
// handling. It may run on another thread, or (off Windows) in a signal
// handler.
BOOL WINAPI ConsoleControlHandler(DWORD ctrlType);

// What the control handler also does first, for a run that leaves
// something behind unless it is taken away (a replay's scratch folder):
// only what a signal handler may do. Null for nothing.
void SetControlCleanup(void (*cleanup)());
