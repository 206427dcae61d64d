#include "tests/windows/recording_scenarios.h"

#include <string>
#include <vector>

#include "tests/support/input_records.h"
#include "tests/windows/console_view.h"
#include "tests/windows/scenario_support.h"

namespace {

using records::KeyRecord;
using records::MouseRecord;
using records::TypingKeyRecord;

// Waits until row `y` (0-based) of the picture holds `text`.
bool WaitForRow(ConsoleView& view, int y, const std::string& text, Outcome& outcome) {
    const ULONGLONG deadline = GetTickCount64() + 15000;
    std::string row;
    while (GetTickCount64() < deadline) {
        row = RowText(view.Screen(), y);
        if (row.find(text) != std::string::npos) {
            return true;
        }
        Sleep(20);
    }
    return outcome.Expect(false, "row " + std::to_string(y + 1) + " never said " + Quoted(text) + ": " + Quoted(row));
}

bool WaitForFirstRow(ConsoleView& view, const std::string& text, Outcome& outcome) {
    return WaitForRow(view, 0, text, outcome);
}


// What a program that has ended wrote to `output`: under Wine the file may
// come to show its text a little after the program has ended.
std::string OutputText(const std::wstring& output) {
    std::string said = ReadText(output);
    for (const ULONGLONG deadline = GetTickCount64() + 5000; said.empty() && GetTickCount64() < deadline;) {
        Sleep(20);
        said = ReadText(output);
    }
    return said;
}

// A recording played back headless with --check in the traveller's
// folder, with `more` options.
void ExpectReplayMatches(const Paths& paths, const std::wstring& recording, Outcome& outcome,
                         const std::wstring& more = L"") {
    static int count = 0;
    const std::wstring output = Join(paths.work, L"replay_" + std::to_wstring(++count) + L".txt");
    ChildProcess child(paths.program, Folder(paths, L"traveller"), nullptr, true,
                       L"--replay " + recording + L" --headless --check" + more, output);
    const std::string name = Narrow(recording);
    if (!outcome.Expect(child.Started(), name + ": gridhost.exe could not be started")) {
        return;
    }
    ExpectExit(child, 0, 30000, outcome);
    const std::string said = OutputText(output);
    outcome.Expect(said.find("the replay matches the recording") != std::string::npos,
                   name + ": said " + Quoted(said));
}

// The files of `folder` and their bytes, for comparing.
std::string FolderText(const std::wstring& folder) {
    std::string text;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return text;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            text += Narrow(name) + "=" + ReadText(Join(folder, name)) + "\n";
        }
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
    return text;
}

// The saving game (tests/support/games/saving) as it was before its run.
void PlaceSavingGame(const std::wstring& folder) {
    DeleteFileW(Join(folder, L"log.txt").c_str());
    DeleteFileW(Join(folder, L"moved.txt").c_str());
    DeleteFileW(Join(folder, L"state.lua").c_str());
    WriteText(Join(folder, L"saves.txt"), "4\n");
    WriteText(Join(folder, L"old.txt"), "old\n");
}

// Replays of a run that saved check again and again: the game's folder
// stays as it was, and no scratch folder is left in the temporary folder.
void SavingReplays(const Paths& paths, Outcome& outcome) {
    const std::wstring game = Folder(paths, L"saving");
    const std::wstring temporary = Join(paths.work, L"saving_temp");
    CreateDirectoryW(temporary.c_str(), nullptr);
    const std::vector<wchar_t> environment = EnvironmentWith({L"TMP=" + temporary, L"TEMP=" + temporary});
    const std::wstring recording = Join(paths.work, L"saving.rec");
    PlaceSavingGame(game);
    {
        ChildProcess child(paths.program, game, environment.data(), true, L"--record " + recording);
        if (!StartedOk(child, outcome)) {
            return;
        }
        ExpectExit(child, 0, 30000, outcome);
    }
    PlaceSavingGame(game);
    const std::string before = FolderText(game);
    for (int replay = 1; replay <= 2; ++replay) {
        const std::wstring output = Join(paths.work, L"saving_" + std::to_wstring(replay) + L".txt");
        ChildProcess child(paths.program, game, environment.data(), true,
                           L"--replay " + recording + L" --headless --check", output);
        if (!StartedOk(child, outcome)) {
            return;
        }
        ExpectExit(child, 0, 30000, outcome);
        const std::string said = OutputText(output);
        const std::string which = "replay " + std::to_string(replay) + " of the saving game: ";
        outcome.Expect(said.find("the replay matches the recording") != std::string::npos, which + "said " + Quoted(said));
        outcome.Expect(FolderText(game) == before, which + "the game's folder changed: " + Quoted(FolderText(game)));
        outcome.Expect(FolderText(temporary).empty(), which + "left " + Quoted(FolderText(temporary)));
    }
}

}  // namespace

void Recordings(const Paths& paths, Outcome& outcome) {
    SavingReplays(paths, outcome);
    const std::wstring recording = Join(paths.work, L"windows.rec");
    {
        ChildProcess child(paths.program, Folder(paths, L"traveller"), nullptr, true, L"--record " + recording);
        ConsoleView view(child.processId);
        if (!ReadyWithConsole(child, view, outcome) || !WaitForFirstRow(view, "TRAVELLER", outcome)) {
            return;
        }
        Sleep(300);
        // A click in one write, a held one, Enter between them, Escape.
        view.Write({MouseRecord(19, 7, records::kLeft, MOUSE_MOVED), MouseRecord(19, 7, 0, 0)});
        if (!WaitForFirstRow(view, "marks 1", outcome)) {
            return;
        }
        view.Write({KeyRecord(VK_RETURN, true), KeyRecord(VK_RETURN, false)});
        view.Write({MouseRecord(39, 11, records::kLeft, MOUSE_MOVED)});
        Sleep(100);
        view.Write({MouseRecord(39, 11, 0, 0)});
        if (!WaitForFirstRow(view, "marks 2", outcome)) {
            return;
        }
        // The gridhost module's: an arrow's tap, text typed with Shift, a
        // notch of the wheel and a middle click.
        const auto Key = TypingKeyRecord;
        view.Write({Key(VK_RIGHT, true, 0, ENHANCED_KEY), Key(VK_RIGHT, false, 0, ENHANCED_KEY)});
        view.Write({Key(VK_SHIFT, true, 0, SHIFT_PRESSED), Key('H', true, L'H', SHIFT_PRESSED),
                    Key('H', false, 0, SHIFT_PRESSED), Key(VK_SHIFT, false, 0, 0), Key('I', true, L'i', 0),
                    Key('I', false, 0, 0)});
        view.Write({MouseRecord(29, 9, static_cast<DWORD>(WHEEL_DELTA) << 16, MOUSE_WHEELED),
                    MouseRecord(29, 9, FROM_LEFT_2ND_BUTTON_PRESSED, 0)});
        Sleep(80);
        view.Write({MouseRecord(29, 9, 0, 0)});
        if (!WaitForRow(view, 24, "typed [Hi]  wheel 1  middle 1", outcome)) {
            return;
        }
        Sleep(300);
        view.Write({KeyRecord(VK_RETURN, true), KeyRecord(VK_RETURN, false), KeyRecord(VK_ESCAPE, true),
                    KeyRecord(VK_ESCAPE, false)});
        ExpectExit(child, 0, 15000, outcome);
    }
    // Its pictures, which test-windows.sh compares with those the program
    // makes on POSIX of the same recording.
    ExpectReplayMatches(paths, recording, outcome,
                        L" --gif " + Join(paths.work, L"windows.gif") + L" --png " + Join(paths.work, L"windows.png") +
                            L" --cast " + Join(paths.work, L"windows.cast"));
    // Those made on the other platforms, beside the scenarios.
    for (const wchar_t* platform : {L"posix", L"web"}) {
        const std::wstring other = Join(Join(paths.work, L"recordings"), std::wstring(platform) + L".rec");
        if (GetFileAttributesW(other.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ExpectReplayMatches(paths, other, outcome);
        } else {
            outcome.Expect(false, Narrow(other) + " is missing");
        }
    }
}
