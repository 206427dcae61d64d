#include "tests/windows/console_scenarios.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/input_records.h"
#include "tests/windows/child_process.h"
#include "tests/windows/console_view.h"
#include "tests/windows/message_boxes.h"
#include "tests/windows/scenario_support.h"

namespace {

using namespace records;

std::string CellText(const CHAR_INFO& cell) {
    char text[48];
    std::snprintf(text, sizeof text, "U+%04X attr 0x%04X", static_cast<unsigned>(cell.Char.UnicodeChar),
                  static_cast<unsigned>(cell.Attributes));
    return text;
}

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

std::vector<CHAR_INFO> ExpectedPicture() {
    std::vector<CHAR_INFO> cells(kColumns * kRows);
    auto set = [&cells](int column, int row, WCHAR code, WORD attributes) {
        cells[column + row * kColumns].Char.UnicodeChar = code;
        cells[column + row * kColumns].Attributes = attributes;
    };
    for (int i = 0; i < kColumns * kRows; ++i) {
        set(i % kColumns, i / kColumns, L' ', 0);
    }
    for (int i = 0; i < 16; ++i) {
        set(i, 0, static_cast<WCHAR>(L'A' + i), static_cast<WORD>(i + 16 * (15 - i)));
        set(i, 1, L'#', static_cast<WORD>(15 + 16 * i));
    }
    // Code page 437: full block, the three shades, two lines, C cedilla and
    // the no-break space.
    const WCHAR units[] = {0x2588, 0x2591, 0x2592, 0x2593, 0x2500, 0x2502, 0x00C7, 0x00A0};
    for (int i = 0; i < 8; ++i) {
        set(i, 2, units[i], 14 + 16 * 1);
    }
    set(0, 3, 0, 7);
    set(1, 3, L'1', 7);
    set(2, 3, L'x', 16);
    set(3, 3, L'r', 0x4000);
    set(1, 4, L'a', 7);
    set(3, 4, L'b', 7);
    set(5, 4, L'c', 7);
    set(79, 24, L'#', 240);
    return cells;
}

struct InputStep {
    std::vector<INPUT_RECORD> records;
    const char* lines;  // what the script writes once the records are read
};

INPUT_RECORD Enhanced(INPUT_RECORD record) {
    record.Event.KeyEvent.dwControlKeyState |= ENHANCED_KEY;
    return record;
}

// The console's input mode as a Windows 10 console has it: line input,
// echo, mouse, insert mode and QuickEdit, which keeps the mouse for
// selecting text.
constexpr DWORD kFoundMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                             ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                             ENABLE_EXTENDED_FLAGS;
constexpr DWORD kRunningMode = ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;

std::string ModeText(DWORD mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%03lx", mode);
    return text;
}

}  // namespace

void Picture(const Paths& paths, Outcome& outcome) {
    ChildProcess child(paths.program, Folder(paths, L"picture"), nullptr);
    ConsoleView view(child.processId);
    if (!ReadyWithConsole(child, view, outcome)) {
        return;
    }
    const std::vector<CHAR_INFO> expected = ExpectedPicture();
    std::vector<CHAR_INFO> screen;
    const ULONGLONG deadline = GetTickCount64() + 15000;
    bool same = false;
    while (!same && GetTickCount64() < deadline) {
        Sleep(50);
        screen = view.Screen();
        same = screen.size() == expected.size();
        for (size_t i = 0; same && i < screen.size(); ++i) {
            same = SameCell(screen[i], expected[i]);
        }
    }
    if (!same && outcome.Expect(!screen.empty(), "the displayed screen buffer could not be read")) {
        int reported = 0;
        for (size_t i = 0; i < screen.size() && reported < 8; ++i) {
            if (!SameCell(screen[i], expected[i])) {
                outcome.Expect(false, "cell " + std::to_string(i % kColumns + 1) + "," +
                                          std::to_string(i / kColumns + 1) + ": " + CellText(screen[i]) +
                                          ", expected " + CellText(expected[i]));
                ++reported;
            }
        }
    }
    outcome.Expect(FindBox(child.processId, L"Lua error!") == nullptr, "a Lua error box");
    outcome.Expect(child.DebugOutput().empty(), "debug output " + Quoted(child.DebugOutput()));
}

void Alternate(const Paths& paths, Outcome& outcome) {
    ChildProcess child(paths.program, Folder(paths, L"alternate"), nullptr);
    ConsoleView view(child.processId);
    if (!ReadyWithConsole(child, view, outcome)) {
        return;
    }
    CHAR_INFO x{};
    x.Char.UnicodeChar = L'X';
    x.Attributes = 15 + 16;
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    int odd = 0;
    int even = 0;
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while ((odd < 20 || even < 20) && GetTickCount64() < deadline) {
        const std::vector<CHAR_INFO> screen = view.Screen();
        if (screen.empty()) {
            continue;
        }
        const WCHAR digit = screen[1].Char.UnicodeChar;
        if (digit < L'0' || digit > L'9') {
            continue;  // the console's own buffer, before the first frame
        }
        const bool isOdd = (digit - L'0') % 2 == 1;
        (isOdd ? odd : even) += 1;
        if (!outcome.Expect(SameCell(screen[0], isOdd ? x : blank),
                            "frame digit " + std::string(1, static_cast<char>(digit)) + " with cell 1,1 " +
                                CellText(screen[0]))) {
            return;
        }
        for (size_t i = 2; i < screen.size(); ++i) {
            if (!outcome.Expect(SameCell(screen[i], blank), "cell " + std::to_string(i) + " " + CellText(screen[i]))) {
                return;
            }
        }
        Sleep(3);
    }
    outcome.Expect(odd >= 20 && even >= 20, "odd frames seen " + std::to_string(odd) + ", even " +
                                                std::to_string(even));
}

namespace {

// The input scenario's steps, the program given `arguments`.
void InputWith(const Paths& paths, Outcome& outcome, const wchar_t* arguments) {
    const std::vector<InputStep> steps = {
        {{MouseRecord(10, 4, kLeft, MOUSE_MOVED)}, "11 5 L----\n"},
        // A release without movement: the position stays.
        {{MouseRecord(30, 20, 0, 0)}, "11 5 --C--\n11 5 -----\n"},
        {{MouseRecord(0, 0, kRight, 0)}, "11 5 -R---\n"},
        {{MouseRecord(0, 0, 0, DOUBLE_CLICK)}, "11 5 -----\n"},
        {{KeyRecord('A', true), KeyRecord(VK_RETURN, true), KeyRecord('A', false)}, "11 5 ---E-\n11 5 -----\n"},
        // Held: the repeats are no new presses; the release is no event.
        {{KeyRecord(VK_RETURN, true), KeyRecord(VK_RETURN, true)}, ""},
        {{KeyRecord(VK_RETURN, false)}, ""},
        // Down and up in one write, so within one poll: the press is seen.
        {{KeyRecord(VK_RETURN, true), KeyRecord(VK_RETURN, false)}, "11 5 ---E-\n11 5 -----\n"},
        {{Enhanced(KeyRecord(VK_RETURN, true))}, "11 5 ---E-\n11 5 -----\n"},
        {{Enhanced(KeyRecord(VK_RETURN, false))}, ""},
        {{MouseRecord(40, 12, kLeft, MOUSE_MOVED), MouseRecord(79, 24, kLeft, MOUSE_MOVED)}, "80 25 L----\n"},
        {{MouseRecord(79, 24, kLeft | kRight, MOUSE_WHEELED)}, "80 25 LR---\n"},
        {{MouseRecord(79, 24, 0, 0)}, "80 25 --C--\n80 25 -----\n"},
        // A click in one write: pressed for one step, clicked in the next.
        {{MouseRecord(5, 5, kLeft, 0), MouseRecord(5, 5, 0, 0)}, "80 25 L----\n80 25 --C--\n80 25 -----\n"},
        {{KeyRecord(VK_ESCAPE, true), KeyRecord(VK_ESCAPE, false)}, "80 25 ----S\n"},
    };
    ChildProcess child(paths.program, Folder(paths, L"input"), nullptr, true, arguments);
    ConsoleView view(child.processId);
    if (!ReadyWithConsole(child, view, outcome)) {
        return;
    }
    std::string expected = "1 1 -----\n";
    // The message is built only after the wait, so that it tells what was
    // seen by then.
    if (!child.WaitForDebugOutput(expected, 15000)) {
        outcome.Expect(false, "no first update: " + Quoted(child.DebugOutput()) + State(child));
        return;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const InputStep& step = steps[i];
        if (!outcome.Expect(view.Write(step.records), "input records could not be written")) {
            return;
        }
        expected += step.lines;
        if (*step.lines == '\0') {
            Sleep(200);  // several polls, so that the next records come in another
        } else if (!child.WaitForDebugOutput(expected, 10000)) {
            outcome.Expect(false, "step " + std::to_string(i + 1) + ": " + Quoted(child.DebugOutput()) +
                                      ", expected " + Quoted(expected) + State(child));
            return;
        }
    }
    ExpectExit(child, 0, 10000, outcome);
    outcome.Expect(child.DebugOutput() == expected, "debug output " + Quoted(child.DebugOutput()));
}

}  // namespace

void Input(const Paths& paths, Outcome& outcome) {
    InputWith(paths, outcome, L"");
}

void InputLowPower(const Paths& paths, Outcome& outcome) {
    InputWith(paths, outcome, L"--low-power");
}

// Ctrl+C keeps the system's handling, which ends the program: with
// STATUS_CONTROL_C_EXIT on Windows, with 0 under Wine 8, whose default
// handler exits so. (Wine 8 refuses to generate Ctrl+Break at all.)
void ControlC(const Paths& paths, Outcome& outcome) {
    ChildProcess child(paths.program, Folder(paths, L"picture"), nullptr);
    ConsoleView view(child.processId);
    if (!ReadyWithConsole(child, view, outcome)) {
        return;
    }
    Sleep(500);
    // The event goes to every process of the console, this one too.
    SetConsoleCtrlHandler(nullptr, TRUE);
    outcome.Expect(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0,
                   "GenerateConsoleCtrlEvent failed: " + std::to_string(GetLastError()));
    const bool ended = child.WaitForExit(10000);
    SetConsoleCtrlHandler(nullptr, FALSE);
    if (!outcome.Expect(ended, "the program did not end" + State(child))) {
        return;
    }
    outcome.Expect(child.ExitCode() == STATUS_CONTROL_C_EXIT || child.ExitCode() == 0,
                   "exit status " + std::to_string(child.ExitCode()));
    outcome.Expect(child.Crashes().empty(), child.Crashes());
}

// The program started in a console of this process whose mode has
// QuickEdit on: QuickEdit is off while it runs, and each way out leaves
// the mode as it was.
void QuickEdit(const Paths& paths, Outcome& outcome) {
    enum class End { Escape, AfterBox, Panic, ControlC };
    struct Case {
        const char* name;
        const wchar_t* folder;
        End end;
    };
    const Case cases[] = {
        {"normal end", L"input", End::Escape},
        {"end after a box", L"runtime_error", End::AfterBox},
        {"panic", L"panic", End::Panic},
        {"Ctrl+C", L"input", End::ControlC},
    };
    for (const Case& c : cases) {
        Outcome one;
        FreeConsole();
        AllocConsole();
        HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        SetConsoleMode(input, kFoundMode);
        GetConsoleMode(input, &mode);
        if (one.Expect(mode == kFoundMode, "the console's mode could not be set: " + ModeText(mode))) {
            ChildProcess child(paths.program, Folder(paths, c.folder), nullptr, false);
            if (StartedOk(child, one)) {
                const bool running = c.end == End::AfterBox || c.end == End::Panic
                                         ? WaitForBox(child.processId, c.end == End::Panic ? L"Lua panic!" : L"Lua error!", 15000) != nullptr
                                         : child.WaitForDebugOutput("1 1 -----\n", 15000);
                GetConsoleMode(input, &mode);
                one.Expect(running, "the program did not come up" + State(child));
                one.Expect(mode == kRunningMode, "mode while running " + ModeText(mode) + ", expected " +
                                                     ModeText(kRunningMode));
                DWORD code = 0;
                if (c.end == End::Escape) {
                    const INPUT_RECORD tap[] = {KeyRecord(VK_ESCAPE, true), KeyRecord(VK_ESCAPE, false)};
                    DWORD written = 0;
                    WriteConsoleInputW(input, tap, 2, &written);
                } else if (c.end == End::AfterBox || c.end == End::Panic) {
                    ExpectBox(child, c.end == End::Panic ? L"Lua panic!" : L"Lua error!",
                              c.end == End::Panic ? "undefined global Update" : "broken.lua:3: the update failed", one);
                    code = c.end == End::Panic ? 1 : 0;
                } else {
                    // The event goes to every process of the console, this one too.
                    SetConsoleCtrlHandler(nullptr, TRUE);
                    one.Expect(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0,
                               "GenerateConsoleCtrlEvent failed: " + std::to_string(GetLastError()));
                }
                if (c.end == End::ControlC) {
                    one.Expect(child.WaitForExit(10000), "the program did not end" + State(child));
                    SetConsoleCtrlHandler(nullptr, FALSE);
                } else {
                    ExpectExit(child, code, 10000, one);
                }
                GetConsoleMode(input, &mode);
                one.Expect(mode == kFoundMode, "mode after the end " + ModeText(mode) + ", expected " +
                                                   ModeText(kFoundMode));
            }
        }
        CloseHandle(input);
        FreeConsole();
        for (const std::string& failure : one.failures) {
            outcome.Expect(false, std::string(c.name) + ": " + failure);
        }
    }
}
