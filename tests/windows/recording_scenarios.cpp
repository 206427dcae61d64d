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
    // Under Wine the file may come to show its text a little after the
    // program has ended.
    std::string said = ReadText(output);
    for (const ULONGLONG deadline = GetTickCount64() + 5000; said.empty() && GetTickCount64() < deadline;) {
        Sleep(20);
        said = ReadText(output);
    }
    outcome.Expect(said.find("the replay matches the recording") != std::string::npos,
                   name + ": said " + Quoted(said));
}

}  // namespace

void Recordings(const Paths& paths, Outcome& outcome) {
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
