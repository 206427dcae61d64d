#include "tests/windows/keys_scenarios.h"

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/input_records.h"
#include "tests/windows/child_process.h"
#include "tests/windows/console_view.h"
#include "tests/windows/scenario_support.h"

namespace {

using namespace records;

INPUT_RECORD Key(WORD virtualKey, bool down, WCHAR character = 0, DWORD state = 0) {
    return TypingKeyRecord(virtualKey, down, character, state);
}

// A keyboard's tap: down, then up, the arrows marked as the keys beside the
// main block.
std::vector<INPUT_RECORD> Tap(WORD virtualKey, WCHAR character) {
    const DWORD state = virtualKey >= VK_LEFT && virtualKey <= VK_DOWN ? ENHANCED_KEY : 0;
    return {Key(virtualKey, true, character, state), Key(virtualKey, false, character, state)};
}

struct Step {
    std::vector<INPUT_RECORD> records;
    // Each written apart, 40 ms after the one before, as a keyboard's
    // repeats come; otherwise all in one write.
    bool apart;
};

}  // namespace

void Keys(const Paths& paths, Outcome& outcome) {
    const WORD letters[] = {'P', 'A', 'S', 'T', 'E', 'D'};
    std::vector<INPUT_RECORD> pasted;  // as the console pastes: a tap a character, in one go
    for (WORD letter : letters) {
        for (const INPUT_RECORD& record : Tap(letter, static_cast<WCHAR>(letter - 'A' + 'a'))) {
            pasted.push_back(record);
        }
    }
    std::vector<INPUT_RECORD> held = {Key(VK_UP, true, 0, ENHANCED_KEY)};
    for (int i = 0; i < 12; ++i) {
        held.push_back(Key(VK_UP, true, 0, ENHANCED_KEY));
    }
    held.push_back(Key(VK_UP, false, 0, ENHANCED_KEY));
    struct Expected {
        std::vector<Step> steps;
        const char* line;
    };
    std::vector<Expected> expected;
    const WORD keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_SPACE, 'A'};
    const WCHAR characters[] = {0, 0, 0, 0, L' ', L'a'};
    for (int i = 0; i < 6; ++i) {
        // A tap within one poll, then one over two writes.
        const std::vector<INPUT_RECORD> tap = Tap(keys[i], characters[i]);
        expected.push_back({{{tap, false}, {{tap[0]}, false}, {{tap[1]}, false}}, nullptr});
    }
    expected.back().line = "up=2 down=2 left=2 right=2 space=2 a=2 | held= | text=[  aa] | wheel=0 middle=0";
    expected.push_back({{{held, true}}, "up=3 down=2 left=2 right=2 space=2 a=2 | held= | text=[  aa] | wheel=0 middle=0"});
    expected.push_back({{{{Key(VK_SHIFT, true, 0, SHIFT_PRESSED), Key('A', true, L'A', SHIFT_PRESSED)}, false}},
                        "up=3 down=2 left=2 right=2 space=2 a=3 | held=a,shift | text=[  aaA] | wheel=0 middle=0"});
    expected.push_back({{{{Key('A', false, 0, SHIFT_PRESSED), Key(VK_SHIFT, false)}, false}, {pasted, false}},
                        "up=3 down=2 left=2 right=2 space=2 a=4 | held= | text=[  aaApasted] | wheel=0 middle=0"});
    const DWORD away = static_cast<DWORD>(WHEEL_DELTA) << 16;
    const DWORD toward = static_cast<DWORD>(static_cast<WORD>(-WHEEL_DELTA)) << 16;
    expected.push_back({{{{MouseRecord(5, 5, away, MOUSE_WHEELED), MouseRecord(5, 5, away, MOUSE_WHEELED),
                           MouseRecord(5, 5, away, MOUSE_WHEELED), MouseRecord(5, 5, toward, MOUSE_WHEELED),
                           MouseRecord(5, 5, FROM_LEFT_2ND_BUTTON_PRESSED, 0), MouseRecord(5, 5, 0, 0)},
                          false}},
                        "up=3 down=2 left=2 right=2 space=2 a=4 | held= | text=[  aaApasted] | wheel=2 middle=1"});

    ChildProcess child(paths.program, Folder(paths, L"keys"), nullptr);
    ConsoleView view(child.processId);
    if (!ReadyWithConsole(child, view, outcome)) {
        return;
    }
    if (!child.WaitForDebugOutput("up=0 down=0 left=0 right=0 space=0 a=0 | held= | text=[]", 15000)) {
        outcome.Expect(false, "no first update: " + Quoted(child.DebugOutput()) + State(child));
        return;
    }
    for (const Expected& step : expected) {
        for (const Step& write : step.steps) {
            if (write.apart) {
                for (const INPUT_RECORD& record : write.records) {
                    outcome.Expect(view.Write({record}), "a record could not be written");
                    Sleep(40);
                }
            } else {
                outcome.Expect(view.Write(write.records), "the records could not be written");
            }
            Sleep(150);  // several polls before the next write
        }
        if (step.line != nullptr && !child.WaitForDebugOutput(std::string(step.line) + "\n", 10000)) {
            outcome.Expect(false, std::string("expected ") + Quoted(step.line) + ", last lines: " +
                                      Quoted(child.DebugOutput().substr(child.DebugOutput().size() > 400
                                                                            ? child.DebugOutput().size() - 400
                                                                            : 0)) +
                                      State(child));
            return;
        }
    }
    // Held, the key was down; no line ever counted more presses of it.
    outcome.Expect(child.DebugOutput().find("held=up") != std::string::npos, "up was never down");
    outcome.Expect(child.DebugOutput().find("up=4") == std::string::npos, "the held key counted twice");
    outcome.Expect(view.Write(Tap(VK_F1 + 9, 0)), "F10 could not be written");
    ExpectExit(child, 0, 10000, outcome);
}
