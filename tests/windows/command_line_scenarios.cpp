#include "tests/windows/command_line_scenarios.h"

#include <windows.h>

#include "tests/support/input_records.h"
#include "tests/windows/child_process.h"
#include "tests/windows/console_view.h"
#include "tests/windows/scenario_support.h"

namespace {

using records::KeyRecord;

// The program's answer once nothing holds the file open any more (Wine's
// console host inherits the handle too and lets go a little later), line
// ends as "\n".
std::string Answer(const std::wstring& path) {
    const ULONGLONG deadline = GetTickCount64() + 5000;
    HANDLE file = INVALID_HANDLE_VALUE;
    while (file == INVALID_HANDLE_VALUE && GetTickCount64() < deadline) {
        file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Sleep(20);
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        return "(the answer could not be read)";
    }
    CloseHandle(file);
    std::string text;
    for (char c : ReadText(path)) {
        if (c != '\r') {
            text += c;
        }
    }
    return text;
}

// A game whose first row says `word`; Escape ends it.
std::string Game(const std::string& word) {
    return "function Update() return IsEscapePressed() end\n"
           "function Draw() Clear() local s = '" + word + "'\n"
           "  for i = 1, #s do DrawSquare(i, 1, s:sub(i, i), 15, 0) end end\n";
}

bool WaitForRow(ConsoleView& view, const std::string& text, int row = 0) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (GetTickCount64() < deadline) {
        const std::vector<CHAR_INFO> screen = view.Screen();
        if (!screen.empty() && RowText(screen, row).compare(0, text.size(), text) == 0) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

}  // namespace

void CommandLineAnswers(const Paths& paths, Outcome& outcome) {
    struct Case {
        const wchar_t* arguments;
        DWORD status;
        const char* answer;
    };
    const Case cases[] = {
        {L"--version", 0, "gridhost " GRIDHOST_VERSION "\n"},
        {L"--help", 0, "Usage: gridhost [OPTIONS] [GAME_DIR]\n"},
        {L"--bogus", 2, "gridhost: unknown option '--bogus'\nUsage: gridhost [OPTIONS] [GAME_DIR]\n"},
        {L"nowhere", 2, "gridhost: cannot enter the game folder 'nowhere': No such file or directory\n"},
    };
    int count = 0;
    for (const Case& c : cases) {
        const std::string name = Narrow(c.arguments);
        const std::wstring output = Join(paths.work, L"command_line_" + std::to_wstring(++count) + L".txt");
        ChildProcess child(paths.program, paths.scenarios, nullptr, true, c.arguments, output);
        if (!outcome.Expect(child.Started(), name + ": gridhost.exe could not be started")) {
            return;
        }
        ExpectExit(child, c.status, 15000, outcome);
        const std::string text = Answer(output);
        outcome.Expect(text.compare(0, std::string(c.answer).size(), c.answer) == 0,
                       name + ": answered " + Quoted(text));
        // The guide is named where a Windows user finds it.
        if (c.status == 0 && name == "--help") {
            outcome.Expect(text.find("docs\\script-guide.md beside gridhost.exe") != std::string::npos,
                           name + ": no guide in " + Quoted(text));
        }
        outcome.Expect(child.DebugOutput().empty(), name + ": debug output " + Quoted(child.DebugOutput()));
    }
}

void FolderArgument(const Paths& paths, Outcome& outcome) {
    // From the folder above the game's, as "gridhost.exe mygame" is typed.
    ChildProcess child(paths.program, paths.scenarios, nullptr, true, L"update_true");
    if (!outcome.Expect(child.Started(), "gridhost.exe could not be started")) {
        return;
    }
    ExpectExit(child, 0, 15000, outcome);
    outcome.Expect(LinesStartingWith(child.DebugOutput(), "update 7 ") == "update 7 0.019999999552965\n",
                   "debug output " + Quoted(child.DebugOutput()));
}

void Watch(const Paths& paths, Outcome& outcome) {
    const std::wstring folder = Join(paths.work, L"watch");
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring start = Join(folder, L"FilesToLoad.lua");
    WriteText(start, Game("first"));
    ChildProcess child(paths.program, folder, nullptr, true, L"--watch");
    ConsoleView view(child.processId);
    if (!outcome.Expect(child.Started() && view.Attached(), "gridhost.exe --watch could not be started")) {
        return;
    }
    outcome.Expect(WaitForRow(view, "first"), "no first picture");
    Sleep(200);
    // A start file that takes a while: until the new picture comes, the
    // old one stays, and the console never shows anything else.
    WriteText(start, "local t = os.clock() while os.clock() - t < 0.3 do end\n" + Game("second"));
    const ULONGLONG deadline = GetTickCount64() + 10000;
    std::string row;
    while (row.compare(0, 6, "second") != 0 && GetTickCount64() < deadline) {
        const std::vector<CHAR_INFO> screen = view.Screen();
        row = screen.empty() ? "(unreadable)" : RowText(screen, 0);
        outcome.Expect(row.compare(0, 5, "first") == 0 || row.compare(0, 6, "second") == 0,
                       "between the runs the console showed " + Quoted(row));
    }
    outcome.Expect(WaitForRow(view, "second"), "a save in place did not start the game again");
    Sleep(200);
    const std::wstring fresh = Join(folder, L"FilesToLoad.lua.new");
    WriteText(fresh, Game("third"));
    MoveFileExW(fresh.c_str(), start.c_str(), MOVEFILE_REPLACE_EXISTING);
    outcome.Expect(WaitForRow(view, "third"), "a save by rename did not start the game again");
    Sleep(200);
    WriteText(start, "error('broken', 0)\n");
    ExpectBox(child, L"Lua error!", "broken\nstack traceback:\n\t[C]: in function 'error'\n"
                                    "\tFilesToLoad.lua:1: in main chunk", outcome);
    outcome.Expect(child.WaitForDebugOutput("broken\nstack traceback:\n", 5000),
                   "debug output " + Quoted(child.DebugOutput()));
    outcome.Expect(WaitForRow(view, " Waiting for a save to run the game again.", kRows - 1),
                   "no word of waiting on the last row");
    WriteText(start, Game("fourth"));
    outcome.Expect(WaitForRow(view, "fourth"), "the fix did not start the game again");
    // A press and, a few steps later, its release: a poll sees it down.
    view.Write({KeyRecord(VK_ESCAPE, true)});
    Sleep(100);
    view.Write({KeyRecord(VK_ESCAPE, false)});
    ExpectExit(child, 0, 15000, outcome);
}
