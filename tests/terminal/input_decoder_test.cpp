// The terminal's bytes to console input records, as a pure function.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/input_batch.h"
#include "platform/terminal/input_decoder.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;

std::string Describe(const INPUT_RECORD& record) {
    char text[96];
    if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        std::snprintf(text, sizeof text, "K%d%s%s%s%s", key.wVirtualKeyCode, key.bKeyDown ? "d" : "u",
                      (key.dwControlKeyState & ENHANCED_KEY) != 0 ? "+enh" : "",
                      (key.dwControlKeyState & LEFT_ALT_PRESSED) != 0 ? "+alt" : "",
                      (key.dwControlKeyState & (LEFT_CTRL_PRESSED | SHIFT_PRESSED)) != 0 ? "+mod" : "");
    } else {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        std::snprintf(text, sizeof text, "M%d,%d b%x f%x", mouse.dwMousePosition.X, mouse.dwMousePosition.Y,
                      mouse.dwButtonState, mouse.dwEventFlags);
    }
    return text;
}

// Keys and mouse records apart: the poll a legacy key lands in may move
// when the bytes are split, their order within each kind may not.
std::string Describe(const std::vector<INPUT_RECORD>& records) {
    std::string keys;
    std::string mouse;
    for (const INPUT_RECORD& record : records) {
        std::string& into = record.EventType == KEY_EVENT ? keys : mouse;
        into += (into.empty() ? "" : " ") + Describe(record);
    }
    return keys + " | " + mouse;
}

// Feeds `bytes` in pieces cut at `cuts`, one poll each, 1 ms apart, then
// polls on past every timeout so that all presses are handed out.
std::vector<INPUT_RECORD> FeedAll(InputDecoder& decoder, const std::string& bytes,
                              const std::vector<std::size_t>& cuts = {}) {
    std::vector<INPUT_RECORD> records;
    std::int64_t now = 1000 * kMs;
    std::size_t start = 0;
    for (std::size_t cut : cuts) {
        decoder.Decode(bytes.data() + start, cut - start, now, records);
        start = cut;
        now += kMs;
    }
    decoder.Decode(bytes.data() + start, bytes.size() - start, now, records);
    for (int i = 0; i < 8; ++i) {
        now += 2000 * kMs;
        decoder.Decode(nullptr, 0, now, records);
    }
    return records;
}

std::string Decoded(const std::string& bytes, bool exact) {
    InputDecoder decoder;
    decoder.exactKeys = exact;
    return Describe(FeedAll(decoder, bytes));
}

struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
    bool exact = false;  // the kitty protocol's flags are pushed
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"carriage return is Enter", "\r", "K13d K13u | "},
        {"line feed is Enter", "\n", "K13d K13u | "},
        {"keypad Enter in application mode", "\x1bOM", "K13d+enh K13u+enh | "},
        {"lone Escape after the timeout", "\x1b", "K27d K27u | "},
        {"Escape twice", "\x1b\x1b", "K27d K27u K27d K27u | "},
        {"Alt+Enter", "\x1b\r", "K13d+alt K13u+alt | "},
        {"Space", " ", "K32d K32u | "},
        {"three Enters between two polls", "\r\r\r", "K13d K13u K13d K13u K13d K13u | "},
        {"text, cursor and function keys are dropped",
         "abc\x7f\t\x1b[A\x1b[1;5D\x1bOP\x1b[15~\x1b[200;5~\xc3\xa9", " | "},
        {"xterm modifyOtherKeys Enter", "\x1b[27;5;13~", "K13d+mod K13u+mod | "},
        {"SGR motion", "\x1b[<35;10;5M", " | M9,4 b0 f1"},
        {"SGR press comes after a move to its cell, release clears",
         "\x1b[<0;10;5M\x1b[<0;10;5m", " | M9,4 b0 f1 M9,4 b1 f0 M9,4 b0 f0"},
        {"drag keeps the button", "\x1b[<35;1;1M\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m",
         " | M0,0 b0 f1 M0,0 b1 f0 M1,0 b1 f1 M1,0 b0 f0"},
        {"right and middle buttons", "\x1b[<35;1;1M\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<2;1;1m",
         " | M0,0 b0 f1 M0,0 b2 f0 M0,0 b6 f0 M0,0 b4 f0"},
        {"motion without buttons clears them", "\x1b[<35;1;1M\x1b[<0;1;1M\x1b[<35;3;1M",
         " | M0,0 b0 f1 M0,0 b1 f0 M2,0 b0 f1"},
        {"wheel up and down", "\x1b[<35;3;3M\x1b[<64;3;3M\x1b[<65;3;3M",
         " | M2,2 b0 f1 M2,2 b780000 f4 M2,2 bff880000 f4"},
        {"positions outside the grid are passed on", "\x1b[<35;200;90M", " | M199,89 b0 f1"},
        {"column or row 0 is no cell: dropped", "\x1b[<35;0;1M\x1b[<35;1;0M", " | "},
        {"overlong numbers saturate", "\x1b[<35;" + std::string(1000, '9') + ";1M", " | M32767,0 b0 f1"},
        {"too many parameters drop the sequence", "\x1b[<35;1;1;1;1;1;1;1;1;1;1M\r", "K13d K13u | "},
        {"old X10 mouse report", "\x1b[M !!\x1b[M#!!", " | M0,0 b0 f1 M0,0 b1 f0 M0,0 b0 f0"},
        {"kitty Enter press, repeat and release", "\x1b[13u\x1b[13;1:2u\x1b[13;1:3u", "K13d K13d K13u | ", true},
        {"kitty keypad Enter and Escape", "\x1b[57414u\x1b[57414;1:3u\x1b[27u\x1b[27;1:3u",
         "K13d+enh K13u+enh K27d K27u | ", true},
        {"kitty Caps Lock and Num Lock are masked", "\x1b[13;65u\x1b[13;129:3u", "K13d K13u | ", true},
        {"kitty Alt+Enter", "\x1b[13;3u", "K13d+alt | ", true},
        {"kitty form unasked: a press with a later release", "\x1b[13;2u\x1b[57414u",
         "K13d+mod K13u+mod K13d+enh K13u+enh | "},
        {"kitty form unasked: Escape", "\x1b[27;5u\x1b[27;5:3u", "K27d+mod K27u+mod | "},
        {"kitty other keys and modifier keys are dropped", "\x1b[97u\x1b[57441;2u\x1b[1;1:3A", " | ", true},
        {"bracketed paste is dropped, line breaks too",
         "\x1b[200~one\r\ntwo\x1b[201x\x1b\x1b[20\x1b[201~\r", "K13d K13u | "},
        {"terminal answers and strings are dropped",
         "\x1b]11;rgb:0000/0000/0000\x1b\\\x1bP>|xterm\x1b\\\x1b]0;t\x07\x1b[?62;22c\x1b[?1u\r", "K13d K13u | "},
        {"a sequence broken by a new one", "\x1b[<35;1\x1b[<35;2;2M", " | M1,1 b0 f1"},
    };
    return cases;
}

TEST(InputDecoderTest, DecodesEachCase) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(Decoded(c.bytes, c.exact), c.expected) << c.name;
    }
}

TEST(InputDecoderTest, SplittingAtAnyByteChangesNothing) {
    for (const Case& c : Cases()) {
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            InputDecoder decoder;
            decoder.exactKeys = c.exact;
            EXPECT_EQ(Describe(FeedAll(decoder, c.bytes, {cut})), c.expected) << c.name << ", cut at " << cut;
        }
        // Every byte in a poll of its own.
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            cuts.push_back(cut);
        }
        InputDecoder decoder;
        decoder.exactKeys = c.exact;
        EXPECT_EQ(Describe(FeedAll(decoder, c.bytes, cuts)), c.expected) << c.name << ", byte by byte";
    }
}

TEST(InputDecoderTest, StartUpAnswersAreSeen) {
    InputDecoder decoder;
    FeedAll(decoder, "\x1b[?62;22c");
    EXPECT_TRUE(decoder.deviceAnswered);
    EXPECT_FALSE(decoder.kittyAnswered);
    FeedAll(decoder, "\x1b[?0u");
    EXPECT_TRUE(decoder.kittyAnswered);
    // A cursor position report, rows counted from 1; nothing else is one.
    EXPECT_EQ(decoder.reportedRow, -1);
    EXPECT_TRUE(FeedAll(decoder, "\x1b[30;1R").empty());
    EXPECT_EQ(decoder.reportedRow, 29);
    decoder.reportedRow = -1;
    FeedAll(decoder, "\x1b[?30;1R\x1b[5R\x1b[<0;3;4M");
    EXPECT_EQ(decoder.reportedRow, -1);
}

TEST(InputDecoderTest, KittySignalKeysAreCountedOnPressAndRepeat) {
    InputDecoder decoder;
    const std::vector<INPUT_RECORD> records =
        FeedAll(decoder, "\x1b[99;5u\x1b[99;5:2u\x1b[99;5:3u\x1b[92;5u\x1b[122;69u\x1b[99;7u\x1b[99u");
    EXPECT_EQ(decoder.interruptRequests, 2);  // not the release, not Ctrl+Alt+C, not C
    EXPECT_EQ(decoder.quitRequests, 1);
    EXPECT_EQ(decoder.suspendRequests, 1);    // Caps Lock on does not matter
    EXPECT_TRUE(records.empty());
}

// What a console reader sees: each poll's records.
std::vector<std::string> Polls(InputDecoder& decoder, const std::vector<std::string>& inputs) {
    std::vector<std::string> polls;
    std::int64_t now = 0;
    for (const std::string& bytes : inputs) {
        std::vector<INPUT_RECORD> records;
        decoder.Decode(bytes.data(), bytes.size(), now, records);
        polls.push_back(Describe(records));
        now += 20 * kMs;
    }
    return polls;
}

TEST(InputDecoderTest, LegacyPressesAreDownInOnePollAndUpInALaterOne) {
    InputDecoder decoder;
    // Two Enters and an Escape+Space arrive before the first poll.
    const std::vector<std::string> polls = Polls(decoder, {"\r\r \x1b\x1b", "", "", "", ""});
    const std::vector<std::string> expected = {
        "K13d K27d K32d | ",  // the first Escape is known at once: another followed it
        "K13u K27u K32u | ",
        "K13d K27d | ",       // the second Escape's time is up by now
        "K13u K27u | ",
        " | ",
    };
    EXPECT_EQ(polls, expected);
}

TEST(InputDecoderTest, EscapeWaitsForItsTimeoutAndNoLonger) {
    InputDecoder decoder;
    std::vector<INPUT_RECORD> records;
    decoder.Decode("\x1b", 1, 0, records);
    decoder.Decode(nullptr, 0, kEscapeTimeoutNs - 1, records);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(decoder.HasPartial());
    decoder.Decode(nullptr, 0, kEscapeTimeoutNs, records);
    EXPECT_EQ(Describe(records), "K27d | ");

    // The rest of a sequence within the timeout: no Escape.
    InputDecoder other;
    records.clear();
    other.Decode("\x1b", 1, 0, records);
    other.Decode("[<35;4;4M", 9, kEscapeTimeoutNs - 1, records);
    other.Decode(nullptr, 0, 10 * kEscapeTimeoutNs, records);
    EXPECT_EQ(Describe(records), " | M3,3 b0 f1");
}

TEST(InputDecoderTest, APressIsNeverLostWhenItsReleaseIsDue) {
    // A press arriving in the poll that releases the previous one waits for
    // the next poll, or the two records would cancel out for the reader.
    InputDecoder decoder;
    const std::vector<std::string> polls = Polls(decoder, {"\r", "\r", "", ""});
    const std::vector<std::string> expected = {"K13d | ", "K13u | ", "K13d | ", "K13u | "};
    EXPECT_EQ(polls, expected);
}

TEST(InputDecoderTest, AMegabytePasteLeavesNoTraceAndNoBacklog) {
    std::string paste = "\x1b[200~";
    for (int i = 0; i < (1 << 20) / 16; ++i) {
        paste += "line of text \x1b\r\n";
    }
    paste += "\x1b[201~";
    EXPECT_EQ(Decoded(paste + "\x1b[<35;2;2M", false), " | M1,1 b0 f1");
    // Unbracketed, a megabyte of text is dropped just as fast, Enter
    // presses kept to a bound.
    InputDecoder decoder;
    std::vector<INPUT_RECORD> records;
    const std::string text(1 << 20, 'x');
    decoder.Decode(text.data(), text.size(), 0, records);
    EXPECT_TRUE(records.empty());
    const std::string enters(1 << 20, '\r');
    decoder.Decode(enters.data(), enters.size(), kMs, records);
    for (int i = 0; i < 200; ++i) {
        decoder.Decode(nullptr, 0, (i + 2) * kMs, records);
    }
    EXPECT_LE(records.size(), 200u);
    EXPECT_EQ(records.back().Event.KeyEvent.bKeyDown, FALSE) << "pending presses ran out";
}

TEST(InputDecoderTest, GarbageNeverStallsTheDecoder) {
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        std::string garbage(20000, '\0');
        for (char& byte : garbage) {
            // Bias toward the bytes that start and shape sequences.
            const char shaping[] = "\x1b[]<?;:0123456789MmuP\\~\x07\r";
            byte = random() % 3 == 0 ? static_cast<char>(random()) : shaping[random() % (sizeof shaping - 1)];
        }
        InputDecoder decoder;
        std::vector<INPUT_RECORD> records;
        decoder.Decode(garbage.data(), garbage.size(), 0, records);
        // After a quiet spell, whatever state it was left in, a clean
        // report decodes.
        decoder.Decode(nullptr, 0, 5'000 * kMs, records);
        records.clear();
        const std::string report = "\x1b[<35;7;8M";
        decoder.Decode(report.data(), report.size(), 5'001 * kMs, records);
        std::string lastMouse;
        for (const INPUT_RECORD& record : records) {
            if (record.EventType == MOUSE_EVENT) {
                lastMouse = Describe(record);
            }
        }
        EXPECT_EQ(lastMouse, "M6,7 b0 f1") << "round " << round;
    }
}

INPUT_RECORD Key(WORD virtualKey, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    return record;
}

INPUT_RECORD Mouse(DWORD buttons, DWORD flags = 0) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwButtonState = buttons;
    record.Event.MouseEvent.dwEventFlags = flags;
    return record;
}

TEST(RecordsForOnePollTest, AQuickPressIsNotCancelledWithinOnePoll) {
    const DWORD left = FROM_LEFT_1ST_BUTTON_PRESSED;
    const DWORD right = RIGHTMOST_BUTTON_PRESSED;
    struct Case {
        const char* name;
        std::vector<INPUT_RECORD> records;
        std::size_t taken;
    };
    const std::vector<Case> cases = {
        {"nothing waiting", {}, 0},
        {"a press alone", {Key(VK_RETURN, true)}, 1},
        {"press, repeats, release", {Key(VK_RETURN, true), Key(VK_RETURN, true), Key(VK_RETURN, false)}, 2},
        {"a release first", {Key(VK_ESCAPE, false), Key(VK_ESCAPE, true)}, 2},
        {"two keys, one released", {Key(VK_RETURN, true), Key(VK_ESCAPE, true), Key(VK_ESCAPE, false)}, 2},
        {"other keys do not count", {Key(VK_SPACE, true), Key(VK_SPACE, false)}, 2},
        {"a click", {Mouse(0, MOUSE_MOVED), Mouse(left), Mouse(0)}, 2},
        {"a drag then a release", {Mouse(left), Mouse(left, MOUSE_MOVED), Mouse(0), Mouse(0, MOUSE_MOVED)}, 2},
        // The poll cannot know a button was held before it: it waits too.
        {"a drag seen first, then its release", {Mouse(left, MOUSE_MOVED), Mouse(0)}, 1},
        {"right released, left pressed", {Mouse(right), Mouse(left)}, 1},
        {"the middle button does not count", {Mouse(FROM_LEFT_2ND_BUTTON_PRESSED), Mouse(0)}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordsForOnePoll(c.records.data(), c.records.size()), c.taken) << c.name;
    }
    std::vector<INPUT_RECORD> flood;
    for (int i = 0; i < 5000; ++i) {
        flood.push_back(Mouse(i % 2 == 0 ? left : 0));
    }
    EXPECT_EQ(RecordsForOnePoll(flood.data(), 10), 1u);
    EXPECT_EQ(RecordsForOnePoll(flood.data(), flood.size()), flood.size()) << "a flood is taken whole";
}

}  // namespace
