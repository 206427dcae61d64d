#include "tests/windows/package_scenarios.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/input_records.h"
#include "tests/windows/child_process.h"
#include "tests/windows/console_view.h"
#include "tests/windows/message_boxes.h"
#include "tests/windows/scenario_support.h"

using records::KeyRecord;

// Every example of the package runs as it is, shows something and ends
// with Escape.
void Examples(const Paths& paths, Outcome& outcome) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Join(paths.examples, L"*").c_str(), &found);
    int count = 0;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        const std::wstring folder = Join(paths.examples, found.cFileName);
        if (found.cFileName[0] == L'.' || GetFileAttributesW(Join(folder, L"FilesToLoad.lua").c_str()) ==
                                              INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        ++count;
        Outcome example;
        ChildProcess child(paths.packagedProgram, folder, nullptr);
        if (StartedOk(child, example)) {
            ConsoleView view(child.processId);
            example.Expect(view.Attached(), "could not attach to the program's console");
            Sleep(3000);
            example.Expect(!child.WaitForExit(0), "ended by itself");
            HWND window = AnyWindowOf(child.processId);
            example.Expect(window == nullptr, window == nullptr ? "" : "a window: " + BoxText(window));
            const std::vector<CHAR_INFO> screen = view.Screen();
            bool drawn = false;
            for (const CHAR_INFO& cell : screen) {
                drawn = drawn || cell.Char.UnicodeChar != L' ' || cell.Attributes != 0;
            }
            example.Expect(drawn, "nothing on the screen");
            // Twice, since the input monitor wants two presses.
            for (int i = 0; i < 2 && !child.WaitForExit(0); ++i) {
                view.Write({KeyRecord(VK_ESCAPE, true)});
                Sleep(150);
                view.Write({KeyRecord(VK_ESCAPE, false)});
                Sleep(150);
            }
            ExpectExit(child, 0, 10000, example);
        }
        for (const std::string& failure : example.failures) {
            outcome.Expect(false, Narrow(found.cFileName) + ": " + failure);
        }
    }
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
    outcome.Expect(count >= 3, "examples found: " + std::to_string(count));
}

// A one-game package plays from the folder its gridhost.exe lies in, as a
// double-click starts it, with the shared file it names outside that
// folder found where the game looks for it.
void GamePackage(const Paths& paths, Outcome& outcome) {
    const std::wstring folder = paths.gameProgram.substr(0, paths.gameProgram.find_last_of(L'\\'));
    ChildProcess child(paths.gameProgram, folder, nullptr);
    ConsoleView view(child.processId);
    if (!ReadyWithConsole(child, view, outcome)) {
        return;
    }
    // The title comes through the shared ui.lua, the hint from the game.
    std::string top;
    std::string all;
    const auto shown = [&top, &all] {
        return top.find(" MINESWEEPER ") != std::string::npos && all.find("Click any cell to start") != std::string::npos;
    };
    const ULONGLONG deadline = GetTickCount64() + 15000;
    while (!shown() && GetTickCount64() < deadline && !child.WaitForExit(0)) {
        Sleep(100);
        const std::vector<CHAR_INFO> screen = view.Screen();
        all.clear();
        for (const CHAR_INFO& cell : screen) {
            all += static_cast<char>(cell.Char.UnicodeChar < 128 ? cell.Char.UnicodeChar : '?');
        }
        top = all.substr(0, kColumns);
    }
    outcome.Expect(shown(), "the picture's row 1: " + top);
    HWND window = AnyWindowOf(child.processId);
    outcome.Expect(window == nullptr, window == nullptr ? "" : "a window: " + BoxText(window));
    view.Write({KeyRecord(VK_ESCAPE, true)});
    Sleep(150);
    view.Write({KeyRecord(VK_ESCAPE, false)});
    ExpectExit(child, 0, 10000, outcome);
}
