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

#include "platform/api/windows_console_api.h"
#include "platform/terminal/session/debug_lines.h"
#include "platform/terminal/session/key_relay.h"
#include "platform/terminal/session/session_log.h"
#include "platform/terminal/session/memory_screen_buffers.h"
#include "platform/terminal/render/renderer.h"
#include "platform/terminal/session/terminal_input.h"
#include "platform/terminal/session/terminal_state.h"

class TerminalSession {
public:
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Looks at the terminal once; later calls do nothing. `atExit` is
    // registered to run Finish when the process exits.
    void Start(void (*atExit)());
    // Starts without a terminal, whatever there is, and without a word:
    // the session of a run that shows nothing.
    void StartWithoutTerminal();
    // Raw input, keeping the signal keys when `processed`; then asks the
    // terminal what it supports, without waiting for the answers.
    void SetInputMode(bool processed);
    // Screen buffers: made, looked up by handle (null for a stray one),
    // and destroyed.
    MemoryScreenBuffer* CreateBuffer(int width, int height) { return buffers.Create(width, height); }
    MemoryScreenBuffer* FindBuffer(const void* handle) const { return buffers.Find(handle); }
    void DestroyBuffer(MemoryScreenBuffer* picture);
    // Makes `picture` the one on show and renders it: writing a buffer's
    // cells draws nothing unless it is the one on show already.
    void Display(MemoryScreenBuffer* picture);
    // Renders `picture` again after its cells were written, if it is on show.
    void RedrawIfShown(MemoryScreenBuffer* picture);
    DWORD WaitingInput();
    DWORD PeekInput(INPUT_RECORD* records, DWORD length);
    DWORD ReadInput(INPUT_RECORD* records, DWORD length);
    // Waits for input until the monotonic clock reads `deadlineNs`; see
    // WaitForConsoleInput.
    bool WaitInput(std::int64_t deadlineNs);
    int ShowMessageBox(const char* text, const char* caption, bool error);
    // In place of a box that could not be shown for want of memory; writes
    // without allocating.
    void ReportUnshownBox(const char* caption);
    // The routine asked about Ctrl+C, Ctrl+\ and the hang-up; null for none.
    void SetControlRoutine(PHANDLER_ROUTINE routine);
    void WriteDebug(const char* text);
    void SetTitle(const char* title);
    // Puts the terminal back and shows the kept output. Safe to call twice.
    void Finish();
    // While held, destroying the picture on show keeps it on the screen
    // until another is displayed (see platform/api/screen_hold.h).
    void Hold(bool hold);
    // The game reads every key (platform/api/game_keys.h).
    void ReportEveryKey();

private:
    enum class Mode { Unstarted, Detached, Attached, Finished };

    // What the input decoder reports. Records go to the input's queue;
    // the rest is kept until the poll is done, then taken (acting at once
    // would change the input mid-read).
    static void OnRecord(void* self, const INPUT_RECORD& record);
    static void OnDeviceAnswer(void* self);
    static void OnKeyboardFlags(void* self, int flags);
    static void OnCursorRow(void* self, int row);
    static void OnSignalRequest(void* self, InputSignal signal);

    // Opens the diagnostic log that GRIDHOST_LOG names, if it does.
    void OpenLog(const char* term);
    // Says on standard error, and in the log, why the terminal is not used:
    // `call` failed (errno says how).
    void GiveUpTerminal(const char* call, const char* why);
    // Takes the device attributes' answer, if it came: the terminal
    // answers, in the time it took.
    void TakeDeviceAnswer();
    void TakeLateAnswers();
    void EnterScreen();
    void LeaveScreen();
    void HandleSignals();
    void Redraw();
    void UpdateSize();
    void Draw(const CHAR_INFO* cells, int width, int height);
    void RaiseRequestedSignals();
    // The key relay runs in the picture's screen while we read signal keys
    // ourselves: Ctrl+Z always, the others under the keyboard protocol.
    void StartRelay();
    void StopRelay();
    // Ends the process as a hang-up does once reading finds the terminal
    // gone.
    void EndIfHungUp();
    // Takes the answer to our question where the cursor is, if one came.
    void TakeCursorReport();
    // The picture on the screen: the one displayed, or one held after its
    // buffer went; null for none.
    const MemoryScreenBuffer* Shown() const { return displayed != nullptr ? displayed : held.get(); }

    // First, so that it outlives everything that writes to it.
    SessionLog log;
    Mode mode;
    bool stderrIsTerminal;
    bool processedInput;
    bool boxOpen;
    // How often asked where the cursor is and not answered yet; the row
    // the hidden cursor rests on, the normal screen's cursor row as last
    // reported.
    int positionsAsked;
    int restingRow;
    // When the start-up questions went out (0: not yet); their answers
    // may still be coming.
    std::int64_t queriesAskedNs;
    // Start-up answers seen so far; the row of the latest position report
    // not taken yet (-1 for none).
    bool deviceAnswered;
    bool kittyAnswered;
    int reportedRow;
    // Signals asked for with keys, not raised yet.
    int interruptRequests;
    int quitRequests;
    int suspendRequests;
    // Ctrl+Z's byte when we read the signal keys ourselves, -1 otherwise.
    int suspendByte;
    std::unique_ptr<TerminalState> terminal;
    std::unique_ptr<KeyRelay> relay;
    DebugLines debugLines;
    TerminalInput input;
    Renderer renderer;
    std::string frame;
    MemoryScreenBuffers buffers;
    MemoryScreenBuffer* displayed;
    bool holding;
    std::unique_ptr<MemoryScreenBuffer> held;
};
