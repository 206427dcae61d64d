// The input predicates and GetCursorPosition read the state that the latest
// poll left: level for the mouse buttons, press edge for Enter and Escape,
// release edge for the left click.
#include <string>
#include <vector>

#include "tests/script/environment_fixture.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/input_records.h"

namespace {

using namespace records;

INPUT_RECORD Buttons(DWORD buttons) { return MouseRecord(10, 5, buttons, 0); }

class InputPredicates : public ScriptEnvironment {
protected:
    // Queues `records`, polls once and returns what `chunk` gives. Asking
    // twice shows that the answer stays the same until the next poll.
    std::string AfterPoll(const std::vector<INPUT_RECORD>& records, const std::string& chunk) {
        for (const INPUT_RECORD& record : records) {
            scripted::Recorded().input.push_back(record);
        }
        console->PollInput();
        const std::string first = Results(chunk);
        EXPECT_EQ(Results(chunk), first) << "asked twice between polls";
        return first;
    }
};

struct Poll {
    std::vector<INPUT_RECORD> records;
    const char* expected;
};

TEST_F(InputPredicates, LeftButtonIsALevelAndItsClickTheReleaseEdge) {
    const char* chunk = "return IsLeftMousePressed(), IsLeftMouseClicked()";
    const std::vector<Poll> polls = {
        {{}, "false,false"},
        {{Buttons(kLeft)}, "true,false"},  // poll k
        {{}, "true,false"},                // k + 1
        {{Buttons(kLeft)}, "true,false"},  // k + 2
        {{Buttons(0)}, "false,true"},      // k + 3
        {{}, "false,false"},
        // Down and up again between two polls: the press for one step, the
        // click in the next, as a tap-to-click on a touchpad sends them.
        {{Buttons(kLeft), Buttons(0)}, "true,false"},
        {{}, "false,true"},
        {{}, "false,false"},
        // The right button neither presses nor clicks the left one.
        {{Buttons(kRight)}, "false,false"},
        {{Buttons(0)}, "false,false"},
    };
    for (size_t k = 0; k < polls.size(); ++k) {
        EXPECT_EQ(AfterPoll(polls[k].records, chunk), polls[k].expected) << "after poll " << k + 1;
    }
}

TEST_F(InputPredicates, RightButtonIsALevel) {
    const char* chunk = "return IsRightMousePressed(), IsLeftMousePressed()";
    const std::vector<Poll> polls = {
        {{Buttons(kRight)}, "true,false"},
        {{}, "true,false"},
        {{Buttons(kRight | kLeft)}, "true,true"},
        {{Buttons(0)}, "false,false"},
    };
    for (size_t k = 0; k < polls.size(); ++k) {
        EXPECT_EQ(AfterPoll(polls[k].records, chunk), polls[k].expected) << "after poll " << k + 1;
    }
}

TEST_F(InputPredicates, EnterAndEscapeReportThePressEdgeOnly) {
    struct Key {
        WORD code;
        const char* chunk;
        const char* other;
    };
    const Key keys[] = {
        {VK_RETURN, "return IsEnterPressed(), IsEscapePressed()", "Escape"},
        {VK_ESCAPE, "return IsEscapePressed(), IsEnterPressed()", "Enter"},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.chunk);
        const INPUT_RECORD down = KeyRecord(key.code, true);
        const INPUT_RECORD up = KeyRecord(key.code, false);
        const std::vector<Poll> polls = {
            {{}, "false,false"},
            {{down}, "true,false"},
            {{down}, "false,false"},  // held: the terminal repeats the key
            {{}, "false,false"},
            {{down, down}, "false,false"},
            {{up}, "false,false"},
            // Pressed and released between two polls: the press is seen,
            // its release waits for the next poll.
            {{down, up}, "true,false"},
            {{}, "false,false"},
            {{up, down}, "true,false"},
            // Released and pressed again: the new press in the next poll.
            {{up, down}, "false,false"},
            {{}, "true,false"},
            {{up}, "false,false"},
        };
        for (size_t k = 0; k < polls.size(); ++k) {
            EXPECT_EQ(AfterPoll(polls[k].records, key.chunk), polls[k].expected)
                << "after poll " << k + 1;
        }
    }
}

TEST_F(InputPredicates, CursorPositionIsOneBased) {
    EXPECT_EQ(Results("return GetCursorPosition()"), "1,1");
    EXPECT_EQ(AfterPoll({MouseRecord(79, 24, 0, MOUSE_MOVED)}, "return GetCursorPosition()"),
              "80,25");
    EXPECT_EQ(AfterPoll({MouseRecord(0, 0, 0, MOUSE_MOVED), MouseRecord(9, 3, kLeft, MOUSE_MOVED)},
                        "return GetCursorPosition()"),
              "10,4");
    EXPECT_EQ(AfterPoll({}, "return GetCursorPosition()"), "10,4");
}

}  // namespace
