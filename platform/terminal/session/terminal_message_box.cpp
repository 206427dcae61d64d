// The message box of the terminal session: drawn over the picture, it holds
// the thread until Enter, Space, Escape or a click on OK.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/api/grid_size.h"
#include "platform/api/message_box.h"
#include "platform/terminal/box/message_box_layout.h"
#include "platform/terminal/session/locale_codeset.h"
#include "platform/terminal/session/terminal_session.h"
#include "platform/terminal/render/visible_text.h"

int TerminalSession::ShowMessageBox(const char* text, const char* caption, bool error) {
    std::string report = caption;
    report += ": ";
    report += text;
    report += "\n";
    if (mode != Mode::Attached) {
        // A terminal there reads the text as the box would show it.
        if (isatty(STDERR_FILENO) != 0) {
            report = VisibleText(report, EncodingFor(LocaleCodeset().c_str(), std::getenv("TERM")));
        }
        WriteAll(STDERR_FILENO, report.data(), report.size());
        return IDOK;
    }
    // The report is kept with standard output, to stay readable on the
    // normal screen after the program has left the terminal: as the box
    // shows it, never as sequences that would change the terminal.
    report = VisibleText(report, renderer.Encoding());
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, report.data(), report.size());

    const bool wasEntered = terminal->Entered();
    if (!wasEntered) {
        EnterScreen();
    }
    input.ResetDecoder();
    renderer.Invalidate();
    boxOpen = true;
    MessageBoxPicture box;
    std::vector<INPUT_RECORD> records;
    bool armed = false;
    bool done = false;
    while (!done && !input.Closed()) {
        HandleSignals();
        // Before any picture is shown the box sits on a blank grid.
        const MemoryScreenBuffer* shown = Shown();
        const int width = std::min(shown != nullptr ? shown->width : kGridColumns, renderer.Columns());
        const int height = std::min(shown != nullptr ? shown->height : kGridRows, renderer.Rows());
        LayOutMessageBox(shown != nullptr ? shown->cells.data() : nullptr,
                         shown != nullptr ? shown->width : 0, shown != nullptr ? shown->height : 0,
                         width, height, caption, text, error, box);
        Draw(box.cells.data(), box.width, box.height);
        records.clear();
        input.ReadInto(input.HasPartial() ? 10 : 1000, records);
        TakeLateAnswers();
        RaiseRequestedSignals();
        for (const INPUT_RECORD& record : records) {
            if (record.EventType == KEY_EVENT) {
                // A key held down since before the box repeats: only a new
                // press closes it.
                done = input.NewBoxKeyPress(record.Event.KeyEvent) || done;
            } else if (record.EventType == MOUSE_EVENT) {
                // A click is a press and a release, both on the button.
                const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
                const bool onOk = mouse.dwMousePosition.Y == box.okRow &&
                                  mouse.dwMousePosition.X >= box.okLeft &&
                                  mouse.dwMousePosition.X <= box.okRight;
                const bool left = (mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
                if ((mouse.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) != 0) {
                    continue;
                }
                if (left && (mouse.dwEventFlags & MOUSE_MOVED) == 0) {
                    armed = onOk;
                } else if (!left) {
                    done = done || (armed && onOk);
                    armed = false;
                }
            }
        }
    }
    EndIfHungUp();
    // The picture under the box comes back, or the screen from before.
    boxOpen = false;
    renderer.Invalidate();
    const MemoryScreenBuffer* shown = Shown();
    if (shown != nullptr) {
        Draw(shown->cells.data(), shown->width, shown->height);
    } else if (!wasEntered && !holding) {
        LeaveScreen();
    }
    return IDOK;
}

void TerminalSession::ReportUnshownBox(const char* caption) {
    boxOpen = false;
    const char notice[] = ": (not enough memory to show this box)\n";
    const int fd = mode == Mode::Attached ? STDOUT_FILENO : STDERR_FILENO;
    std::fflush(stdout);
    WriteAll(fd, caption, std::strlen(caption));
    WriteAll(fd, notice, sizeof notice - 1);
}
