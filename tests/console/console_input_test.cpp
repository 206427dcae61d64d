// PollInput: the input state that each poll leaves from the records queued
// before it (a press is never cancelled by its release within one poll),
// and the console calls a poll makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/input_records.h"

namespace {

using namespace records;

// "left <prev>><now> right <now> enter <prev>><now> escape <prev>><now> at x,y"
std::string InputState(const Console& c) {
    return "left " + std::to_string(c.prevLeftDown) + ">" + std::to_string(c.leftDown) +
           " right " + std::to_string(c.rightDown) + " enter " + std::to_string(c.prevEnterDown) +
           ">" + std::to_string(c.enterDown) + " escape " + std::to_string(c.prevEscapeDown) + ">" +
           std::to_string(c.escapeDown) + " at " + std::to_string(c.cursorX) + "," +
           std::to_string(c.cursorY);
}

INPUT_RECORD KeypadEnter(bool down) {
    INPUT_RECORD record = KeyRecord(VK_RETURN, down);
    record.Event.KeyEvent.dwControlKeyState = ENHANCED_KEY;
    record.Event.KeyEvent.uChar.UnicodeChar = L'\r';
    return record;
}

INPUT_RECORD KeyWithChar(WORD virtualKey, WCHAR character) {
    INPUT_RECORD record = KeyRecord(virtualKey, true);
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return record;
}

INPUT_RECORD Move(SHORT x, SHORT y, DWORD buttons = 0) {
    return MouseRecord(x, y, buttons, MOUSE_MOVED);
}

INPUT_RECORD OtherRecord(WORD eventType) {
    INPUT_RECORD record = records::FocusRecord(true);
    record.EventType = eventType;
    return record;
}

struct Poll {
    std::vector<INPUT_RECORD> queued;  // before the poll
    std::string after;
};

struct Scenario {
    const char* name;
    std::vector<Poll> polls;
    DWORD readLimit;
};

constexpr DWORD kAll = UINT32_MAX;

TEST(ConsolePollInput, LeavesTheStateTheRecordsSay) {
    const Scenario scenarios[] = {
        {"the pairs are copied in every poll, also without events",
         {{{KeyRecord(VK_RETURN, true), KeyRecord(VK_ESCAPE, true), MouseRecord(0, 0, kLeft, 0)},
           "left 0>1 right 0 enter 0>1 escape 0>1 at 0,0"},
          {{}, "left 1>1 right 0 enter 1>1 escape 1>1 at 0,0"},
          {{KeyRecord(VK_RETURN, false), KeyRecord(VK_ESCAPE, false), MouseRecord(0, 0, 0, 0)},
           "left 1>0 right 0 enter 1>0 escape 1>0 at 0,0"},
          {{}, "left 0>0 right 0 enter 0>0 escape 0>0 at 0,0"}},
         kAll},
        {"a press and its release in one poll are seen over two polls",
         {{{KeyRecord(VK_RETURN, true), KeyRecord(VK_RETURN, false), KeyRecord(VK_ESCAPE, true),
            KeyRecord(VK_ESCAPE, false), MouseRecord(0, 0, kLeft | kRight, 0),
            MouseRecord(0, 0, 0, 0)},
           "left 0>0 right 0 enter 0>1 escape 0>0 at 0,0"},
          {{}, "left 0>0 right 0 enter 1>0 escape 0>1 at 0,0"},
          {{}, "left 0>1 right 1 enter 0>0 escape 1>0 at 0,0"},
          {{}, "left 1>0 right 0 enter 0>0 escape 0>0 at 0,0"},
          {{}, "left 0>0 right 0 enter 0>0 escape 0>0 at 0,0"}},
         kAll},
        {"a release and a press again in one poll are seen over two polls",
         {{{KeyRecord(VK_RETURN, true), MouseRecord(0, 0, kRight, 0)},
           "left 0>0 right 1 enter 0>1 escape 0>0 at 0,0"},
          {{KeyRecord(VK_RETURN, false), KeyRecord(VK_RETURN, true), MouseRecord(0, 0, 0, 0),
            MouseRecord(0, 0, kRight, 0)},
           "left 0>0 right 1 enter 1>0 escape 0>0 at 0,0"},
          {{}, "left 0>0 right 0 enter 0>1 escape 0>0 at 0,0"},
          {{}, "left 0>0 right 1 enter 1>1 escape 0>0 at 0,0"}},
         kAll},
        {"repeats and other keys go with the press, the release waits",
         {{{KeyRecord(VK_ESCAPE, true), KeyRecord('A', true), KeyRecord(VK_ESCAPE, true),
            KeyRecord('A', false), KeyRecord(VK_ESCAPE, false), KeyRecord(VK_RETURN, true)},
           "left 0>0 right 0 enter 0>0 escape 0>1 at 0,0"},
          {{}, "left 0>0 right 0 enter 0>1 escape 1>0 at 0,0"}},
         kAll},
        {"a quick drag: its moves go with the press, the release and what follows wait",
         {{{Move(1, 1), MouseRecord(1, 1, kLeft, 0), Move(5, 5, kLeft), Move(6, 6, kLeft),
            MouseRecord(6, 6, 0, 0), Move(9, 9)},
           "left 0>1 right 0 enter 0>0 escape 0>0 at 6,6"},
          {{}, "left 1>0 right 0 enter 0>0 escape 0>0 at 9,9"}},
         kAll},
        {"a button held since an earlier poll is released at once",
         {{{MouseRecord(3, 3, kLeft, 0)}, "left 0>1 right 0 enter 0>0 escape 0>0 at 0,0"},
          {{Move(4, 4, kLeft), MouseRecord(4, 4, 0, 0), KeyRecord(VK_RETURN, true)},
           "left 1>0 right 0 enter 0>1 escape 0>0 at 4,4"}},
         kAll},
        {"the right button let go as the left goes down: one poll each way",
         {{{MouseRecord(0, 0, kRight, 0)}, "left 0>0 right 1 enter 0>0 escape 0>0 at 0,0"},
          {{MouseRecord(0, 0, kLeft, 0), MouseRecord(0, 0, 0, 0)},
           "left 0>1 right 0 enter 0>0 escape 0>0 at 0,0"},
          {{}, "left 1>0 right 0 enter 0>0 escape 0>0 at 0,0"}},
         kAll},
        {"other keys and the middle button hold nothing back",
         {{{KeyRecord(' ', true), KeyRecord(' ', false), MouseRecord(0, 0, FROM_LEFT_2ND_BUTTON_PRESSED, 0),
            MouseRecord(0, 0, 0, 0), KeyRecord(VK_RETURN, true), OtherRecord(FOCUS_EVENT),
            OtherRecord(FOCUS_EVENT)},
           "left 0>0 right 0 enter 0>1 escape 0>0 at 0,0"}},
         kAll},
        {"the repeated key-down records of a held key keep its flag",
         {{{KeyRecord(VK_ESCAPE, true)}, "left 0>0 right 0 enter 0>0 escape 0>1 at 0,0"},
          {{KeyRecord(VK_ESCAPE, true), KeyRecord(VK_ESCAPE, true), KeyRecord(VK_ESCAPE, true)},
           "left 0>0 right 0 enter 0>0 escape 1>1 at 0,0"},
          {{KeyRecord(VK_RETURN, true), KeyRecord(VK_RETURN, true)},
           "left 0>0 right 0 enter 0>1 escape 1>1 at 0,0"}},
         kAll},
        {"the keypad Enter counts",
         {{{KeypadEnter(true)}, "left 0>0 right 0 enter 0>1 escape 0>0 at 0,0"},
          {{KeypadEnter(false)}, "left 0>0 right 0 enter 1>0 escape 0>0 at 0,0"}},
         kAll},
        {"other keys and other records are dropped",
         {{{KeyRecord(VK_RETURN, true)}, "left 0>0 right 0 enter 0>1 escape 0>0 at 0,0"},
          {{KeyRecord('A', true), KeyRecord(' ', false), KeyRecord(0x10, true),  // Shift
            KeyWithChar('M', L'\r'), KeyWithChar(0, 0x1B), KeyRecord(0x70, true),  // F1
            OtherRecord(FOCUS_EVENT), OtherRecord(WINDOW_BUFFER_SIZE_EVENT),
            OtherRecord(MENU_EVENT)},
           "left 0>0 right 0 enter 1>1 escape 0>0 at 0,0"}},
         kAll},
        {"a click without MOUSE_MOVED moves no cursor",
         {{{MouseRecord(10, 4, kLeft, 0)}, "left 0>1 right 0 enter 0>0 escape 0>0 at 0,0"},
          {{Move(12, 7, kLeft)}, "left 1>1 right 0 enter 0>0 escape 0>0 at 12,7"},
          {{MouseRecord(30, 20, 0, 0)}, "left 1>0 right 0 enter 0>0 escape 0>0 at 12,7"}},
         kAll},
        {"wheel and double-click records set the buttons",
         {{{MouseRecord(5, 5, kRight | 0x00780000, MOUSE_WHEELED)},
           "left 0>0 right 1 enter 0>0 escape 0>0 at 0,0"},
          {{MouseRecord(5, 5, kLeft, DOUBLE_CLICK)}, "left 0>1 right 0 enter 0>0 escape 0>0 at 0,0"},
          {{MouseRecord(5, 5, 0xFF880000, MOUSE_HWHEELED)},
           "left 1>0 right 0 enter 0>0 escape 0>0 at 0,0"},
          {{MouseRecord(5, 5, FROM_LEFT_2ND_BUTTON_PRESSED, 0)},
           "left 0>0 right 0 enter 0>0 escape 0>0 at 0,0"}},
         kAll},
        {"several moves leave the last",
         {{{Move(1, 1), Move(5, 6, kLeft), Move(7, 8, kLeft), Move(79, 24, kLeft)},
           "left 0>1 right 0 enter 0>0 escape 0>0 at 79,24"},
          {{Move(2, 3, kRight)}, "left 1>0 right 1 enter 0>0 escape 0>0 at 2,3"}},
         kAll},
        {"positions are widened with their sign",
         {{{Move(-1, -32768)}, "left 0>0 right 0 enter 0>0 escape 0>0 at -1,-32768"},
          {{Move(32767, -2)}, "left 0>0 right 0 enter 0>0 escape 0>0 at 32767,-2"}},
         kAll},
        {"only the records the read reports are handled",
         {{{KeyRecord(VK_RETURN, true), KeyRecord(VK_ESCAPE, true)},
           "left 0>0 right 0 enter 0>1 escape 0>0 at 0,0"},
          {{}, "left 0>0 right 0 enter 1>1 escape 0>1 at 0,0"}},
         1},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        scripted::Reset();
        scripted::Recorded().readLimit = scenario.readLimit;
        Console console;
        for (std::size_t i = 0; i < scenario.polls.size(); ++i) {
            const Poll& poll = scenario.polls[i];
            scripted::Recorded().input.insert(scripted::Recorded().input.end(),
                                              poll.queued.begin(), poll.queued.end());
            console.PollInput();
            EXPECT_EQ(InputState(console), poll.after) << "after poll " << i + 1;
        }
    }
}

TEST(ConsolePollInput, ReadsOnlyWhenRecordsAreWaiting) {
    scripted::Reset();
    Console console;
    const std::size_t before = scripted::Recorded().calls.size();
    console.PollInput();
    const std::vector<std::string> quiet(scripted::Recorded().calls.begin() + before,
                                         scripted::Recorded().calls.end());
    EXPECT_EQ(quiet, (std::vector<std::string>{"GetStdHandle", "GetNumberOfConsoleInputEvents"}));

    scripted::Recorded().input = {KeyRecord('A', true), Move(1, 2), KeyRecord('A', false)};
    const std::size_t middle = scripted::Recorded().calls.size();
    console.PollInput();
    const std::vector<std::string> busy(scripted::Recorded().calls.begin() + middle,
                                        scripted::Recorded().calls.end());
    EXPECT_EQ(busy, (std::vector<std::string>{"GetStdHandle", "GetNumberOfConsoleInputEvents",
                                              "PeekConsoleInputW", "ReadConsoleInputW"}));
    EXPECT_EQ(scripted::Recorded().peekLengths, std::vector<DWORD>{3});
    EXPECT_EQ(scripted::Recorded().readLengths, std::vector<DWORD>{3});
    EXPECT_TRUE(scripted::Recorded().input.empty());
}

TEST(ConsolePollInput, ReadsOnlyWhatThePollTakesAndLeavesTheRestWaiting) {
    scripted::Reset();
    Console console;
    scripted::Recorded().input = {Move(1, 2), MouseRecord(1, 2, kLeft, 0), MouseRecord(1, 2, 0, 0),
                                  Move(3, 4)};
    console.PollInput();
    EXPECT_EQ(scripted::Recorded().peekLengths, std::vector<DWORD>{4});
    EXPECT_EQ(scripted::Recorded().readLengths, std::vector<DWORD>{2});
    ASSERT_EQ(scripted::Recorded().input.size(), 2u);
    EXPECT_EQ(scripted::Recorded().input.front().Event.MouseEvent.dwButtonState, 0u);
    console.PollInput();
    EXPECT_EQ(scripted::Recorded().peekLengths, (std::vector<DWORD>{4, 2}));
    EXPECT_EQ(scripted::Recorded().readLengths, (std::vector<DWORD>{2, 2}));
    EXPECT_TRUE(scripted::Recorded().input.empty());
}

TEST(ConsolePollInput, FetchesTheInputHandleAtEveryPoll) {
    scripted::Reset();
    Console console;
    const HANDLE first = scripted::Recorded().inputHandle;
    const HANDLE later = reinterpret_cast<HANDLE>(std::uintptr_t{0x200});
    scripted::Recorded().input = {Move(1, 1)};
    console.PollInput();
    scripted::Recorded().inputHandle = later;
    scripted::Recorded().input = {Move(2, 2)};
    console.PollInput();
    EXPECT_EQ(scripted::Recorded().inputHandlesUsed,
              (std::vector<HANDLE>{first, first, first, later, later, later}));
}

// In the child: a poll told of more records than 32 bits of bytes hold.
// Nothing catches a failed allocation, as in the program itself.
void PollTooManyRecords() noexcept {
    scripted::Reset();
    scripted::Recorded().echoCalls = true;
    Console console;
    scripted::Recorded().waitingReported = UINT32_MAX / sizeof(INPUT_RECORD) + 1;
    console.PollInput();
}

TEST(ConsolePollInputDeathTest, RecordsBeyondThirtyTwoBitsOfBytesEndTheProgramUnread) {
    // The array must not be cut short to a size that wrapped round.
    EXPECT_DEATH(PollTooManyRecords(), testing::AllOf(testing::HasSubstr("GetNumberOfConsoleInputEvents\n"),
                                                      testing::HasSubstr("std::bad_a"),
                                                      testing::Not(testing::HasSubstr("ConsoleInputW"))));
}

}  // namespace
