// The keys beside the four flags, once a game wants them: every named key,
// the middle button, the wheel and typed text as each poll's records leave
// them, under the poll's one rule, and nothing kept until wanted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/api/key_names.h"
#include "tests/support/input_records.h"
#include "tests/support/scripted_platform.h"

namespace {

using namespace records;

// "down <names> [was <names>] middle <prev>><now> wheel <n> text <utf-8>"
std::string KeysState(const Console& c) {
    // Both lists follow the order of kKeyNames, not the order of the presses: in the control-code
    // scenario Backspace goes down before A and Q, yet it reads "a,q,backspace".
    std::string down;
    std::string before;
    for (int key = 0; key < kKeyCount; ++key) {
        if (c.keys.down.Has(key)) down += std::string(down.empty() ? "" : ",") + kKeyNames[key].name;
        if (c.keys.prevDown.Has(key)) before += std::string(before.empty() ? "" : ",") + kKeyNames[key].name;
    }
    // An empty list keeps the space on either side of it, so the expected strings hold double
    // spaces, as in "down  was  middle". They are compared whole, so those spaces count.
    return "down " + down + " was " + before + " middle " + std::to_string(c.keys.prevMiddleDown) + ">" +
           std::to_string(c.keys.middleDown) + " wheel " + std::to_string(c.keys.wheel) + " text " + c.keys.text;
}

// A key going down together with the character it types. Virtual key 0 stands for a character that
// no key made: its text is kept and no key goes down. With repeats the character is typed that
// many times, so L'i' with 3 gives "iii".
INPUT_RECORD Typed(WORD virtualKey, WCHAR character, DWORD state = 0, WORD repeats = 1) {
    INPUT_RECORD record = KeyRecord(virtualKey, true);
    // This field holds one UTF-16 unit, so a character beyond 16 bits takes two records: 0xD83D
    // then 0xDE00 give the one character \xf0\x9f\x98\x80, and a further 0xDE00 without its first
    // half adds nothing.
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    record.Event.KeyEvent.wRepeatCount = repeats;
    return record;
}

// The zero count puts the key in the previous state as well as the current one: after a poll that
// left A up, this record gives "down a was a", where an ordinary one would give a press.
INPUT_RECORD HeldAllAlong(WORD virtualKey) {
    INPUT_RECORD record = KeyRecord(virtualKey, true);
    record.Event.KeyEvent.wRepeatCount = 0;
    return record;
}

// The signed turn travels in the high word of the button state: -120 becomes 0xFF88, then
// 0xFF880000. A notch is 120, and the rest carries over to later polls: 40 and 40 give 0, then 40
// more completes a notch, which with -360 leaves -2.
INPUT_RECORD Wheel(int delta) {
    return MouseRecord(3, 3, static_cast<DWORD>(static_cast<WORD>(delta)) << 16, MOUSE_WHEELED);
}

// Mouse records carry the state of all buttons rather than a change, so a record with 0 in this
// place is the release.
constexpr DWORD kMiddle = FROM_LEFT_2ND_BUTTON_PRESSED;

struct Poll {
    // Records added just before this poll. It may be empty and the state still change, since an
    // earlier poll can have left records unread.
    std::vector<INPUT_RECORD> queued;
    std::string after;
};

// A poll stops before a record that would undo a change it has just made. In the first scenario,
// poll one takes A down and stops at its release; poll two takes that release and Up down, and
// stops again; poll three takes the last release.
TEST(ConsoleKeys, EachPollLeavesWhatItsRecordsSay) {
    const struct {
        const char* name;
        std::vector<Poll> polls;
    } scenarios[] = {
        {"a tap within one poll is seen over two, in order with the keys after it",
         {{{KeyRecord('A', true), KeyRecord('A', false), KeyRecord(VK_UP, true), KeyRecord(VK_UP, false)},
           "down a was  middle 0>0 wheel 0 text "},
          {{}, "down up was a middle 0>0 wheel 0 text "},
          {{}, "down  was up middle 0>0 wheel 0 text "},
          {{}, "down  was  middle 0>0 wheel 0 text "}}},
        {"a held key's repeats keep it down; its release lets it go",
         {{{KeyRecord(VK_F1 + 4, true)}, "down f5 was  middle 0>0 wheel 0 text "},
          {{KeyRecord(VK_F1 + 4, true), KeyRecord(VK_F1 + 4, true)}, "down f5 was f5 middle 0>0 wheel 0 text "},
          {{KeyRecord(VK_F1 + 4, false)}, "down  was f5 middle 0>0 wheel 0 text "}}},
        {"the keypad's digits are the digits, a modifier key on either side the modifier",
         {{{KeyRecord(VK_NUMPAD0 + 7, true), KeyRecord(VK_RSHIFT, true), KeyRecord(VK_CONTROL, true)},
           "down 7,shift,ctrl was  middle 0>0 wheel 0 text "},
          {{KeyRecord(VK_NUMPAD0 + 7, false), KeyRecord(VK_SHIFT, false), KeyRecord(VK_CONTROL, false)},
           "down  was 7,shift,ctrl middle 0>0 wheel 0 text "}}},
        {"a key found held all along (repeat count 0) is down, and was: no press",
         {{{KeyRecord('A', true)}, "down a was  middle 0>0 wheel 0 text "},
          {{KeyRecord('A', false)}, "down  was a middle 0>0 wheel 0 text "},
          {{HeldAllAlong('A')}, "down a was a middle 0>0 wheel 0 text "},
          {{KeyRecord('A', false)}, "down  was a middle 0>0 wheel 0 text "}}},
        {"a quick middle click is seen over two polls",
         {{{MouseRecord(1, 1, kMiddle, 0), MouseRecord(1, 1, 0, 0)}, "down  was  middle 0>1 wheel 0 text "},
          {{}, "down  was  middle 1>0 wheel 0 text "}}},
        {"notches add up within a poll, and turns of less than one across polls",
         {{{Wheel(120), Wheel(120), Wheel(-120)}, "down  was  middle 0>0 wheel 1 text "},
          {{Wheel(40), Wheel(40)}, "down  was  middle 0>0 wheel 0 text "},
          {{Wheel(40), Wheel(-360)}, "down  was  middle 0>0 wheel -2 text "},
          {{}, "down  was  middle 0>0 wheel 0 text "}}},
        {"text: what keys going down type, repeats too, and characters no key made",
         {{{Typed('H', L'H', SHIFT_PRESSED), KeyRecord('H', false), Typed('I', L'i', 0, 3), Typed(0, 0x00E9)},
           "down h was  middle 0>0 wheel 0 text H"},
          {{}, "down i was h middle 0>0 wheel 0 text iii\xc3\xa9"},
          {{Typed(0, 0xD83D), Typed(0, 0xDE00), Typed(0, 0xDE00)}, "down i was i middle 0>0 wheel 0 text \xf0\x9f\x98\x80"}}},
        {"no text: control codes, Alt with a key; AltGr (Ctrl and Alt) types",
         {{{Typed(VK_RETURN, L'\r'), Typed(VK_BACK, 8), Typed('A', 1, LEFT_CTRL_PRESSED),
            Typed('A', L'a', LEFT_ALT_PRESSED), Typed('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
            Typed(VK_ESCAPE, 0x1B), Typed(0, 0x7F), Typed(0, 0x85)},
           "down a,q,backspace was  middle 0>0 wheel 0 text @"}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        scripted::Reset();
        // A new Console for each scenario, as held keys and part turns of the wheel last from poll
        // to poll.
        Console console;
        console.keys.wanted = true;
        for (std::size_t i = 0; i < scenario.polls.size(); ++i) {
            const Poll& poll = scenario.polls[i];
            // Appended, not assigned: records the last poll left unread must stay ahead of the new
            // ones.
            scripted::Recorded().input.insert(scripted::Recorded().input.end(), poll.queued.begin(),
                                              poll.queued.end());
            console.PollInput();
            EXPECT_EQ(KeysState(console), poll.after) << "after poll " << i + 1;
        }
    }
}

TEST(ConsoleKeys, WantedTheyHoldBackTheFlagsAsTheFlagsHoldBackEachOther) {
    // A letter tapped before Enter within one poll: the letter's release
    // waits, and Enter after it; unwanted, the letter holds nothing back.
    for (const bool wanted : {true, false}) {
        scripted::Reset();
        Console console;
        console.keys.wanted = wanted;
        // Wanted, the first poll stops at A's release, before Enter; the second takes it, then
        // Enter and the middle button down, and stops at that button's release, hence "0>1".
        // Unwanted, the first poll gets as far as Enter.
        scripted::Recorded().input = {KeyRecord('A', true), KeyRecord('A', false), KeyRecord(VK_RETURN, true),
                                      MouseRecord(0, 0, kMiddle, 0), MouseRecord(0, 0, 0, 0)};
        console.PollInput();
        EXPECT_EQ(console.enterDown, !wanted) << wanted;
        console.PollInput();
        // Down in both cases: no release of Enter is ever queued.
        EXPECT_TRUE(console.enterDown) << wanted;
        EXPECT_EQ(KeysState(console), wanted ? "down  was a middle 0>1 wheel 0 text " : "down  was  middle 0>0 wheel 0 text ");
    }
}

TEST(ConsoleKeys, TheFlagsKeepTheirRuleForKeysFoundHeldAllAlong) {
    // Their previous state is as the poll began, whatever the record says.
    scripted::Reset();
    Console console;
    console.keys.wanted = true;
    scripted::Recorded().input = {HeldAllAlong(VK_RETURN), HeldAllAlong(VK_ESCAPE)};
    console.PollInput();
    // Down now and not before reads as a press, unlike a named key with the same zero count.
    EXPECT_TRUE(console.enterDown && !console.prevEnterDown && console.escapeDown && !console.prevEscapeDown);
}

TEST(ConsoleKeys, UnwantedNothingIsKeptAndAPollReadsAsAlways) {
    scripted::Reset();
    Console console;
    // One record of each kind that would leave a mark if the keys were wanted: a typed letter, a
    // notch, the middle button and a key without text.
    scripted::Recorded().input = {Typed('A', L'a'), Wheel(120), MouseRecord(0, 0, kMiddle, 0), KeyRecord(VK_UP, true)};
    console.PollInput();
    EXPECT_EQ(KeysState(console), "down  was  middle 0>0 wheel 0 text ");
    // A single entry: the four records went in one read, with none held back for a later poll.
    EXPECT_EQ(scripted::Recorded().readLengths, std::vector<DWORD>{4});
}

}  // namespace
