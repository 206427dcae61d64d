// The process's one terminal, standing in for the Windows console: pictures
// (screen buffers) held in memory, the one displayed drawn in the alternate
// screen, input read without blocking and decoded into input records,
// message boxes drawn over the picture, and every mode undone at the end.
// Without a usable terminal (standard input or output not one, TERM=dumb)
// nothing is shown, no input arrives and boxes are reported on standard
// error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console_api.h"
#include "platform/terminal/emergency_restore.h"
#include "platform/terminal/input_batch.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/stdout_capture.h"
#include "platform/terminal/terminal_signals.h"

// One screen buffer's picture.
struct Picture {
    Picture(int width, int height);
    std::vector<CHAR_INFO> cells;
    int width;
    int height;
};

class TerminalSession {
public:
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Looks at the terminal once; later calls do nothing. `atExit` is
    // registered to run Finish when the process exits.
    void Start(void (*atExit)());
    // Raw input, keeping the signal keys when `processed`; then asks the
    // terminal what it supports.
    void SetInputMode(bool processed);
    // Screen buffers: made, looked up by handle (null for a stray one),
    // and destroyed.
    Picture* CreatePicture(int width, int height);
    Picture* FindPicture(void* handle) const;
    void DestroyPicture(Picture* picture);
    void Display(Picture* picture);
    void Changed(Picture* picture);
    DWORD WaitingInput();
    DWORD ReadInput(INPUT_RECORD* records, DWORD length);
    int ShowMessageBox(const char* text, const char* caption, bool error);
    void WriteDebug(const char* text);
    // Puts the terminal back and shows the kept output. Safe to call twice.
    void Finish();

private:
    enum class Mode { Unstarted, Detached, Attached, Finished };

    void QueryTerminal();
    void TakeLateAnswers();
    void PrepareLeave();
    void EnterScreen();
    void LeaveScreen();
    void ApplyRawMode();
    void HandleSignals();
    void UpdateSize();
    void Draw(const CHAR_INFO* cells, int width, int height);
    void WriteFrame();
    bool ReadBytes(int timeoutMs);
    void RaiseRequestedSignals();
    void ShowKept();
    bool* HeldKey(WORD virtualKey);

    Mode mode;
    int inputFd;
    int terminalFd;
    bool stderrIsTerminal;
    bool processedInput;
    bool rawApplied;
    bool entered;
    bool kitty;
    bool inputClosed;
    bool boxOpen;
    // The keys that close a box, as the records handed out left them.
    bool enterHeld;
    bool escapeHeld;
    bool spaceHeld;
    termios raw;
    EmergencyRestore restore;
    std::unique_ptr<StdoutCapture> capture;
    std::unique_ptr<TerminalSignals> signals;
    Renderer renderer;
    InputDecoder decoder;
    std::string frame;
    std::vector<char> bytes;
    std::vector<INPUT_RECORD> queue;
    std::size_t queueHead;
    std::size_t deliverable;  // of the queue, what this poll may read
    std::vector<std::unique_ptr<Picture>> pictures;
    Picture* displayed;
};

// Nanoseconds of the monotonic clock.
std::int64_t MonotonicNanoseconds();
