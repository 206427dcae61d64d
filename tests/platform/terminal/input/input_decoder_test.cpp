// The terminal's bytes to console input records, as a pure function.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/input/input_decoder.h"
#include "tests/platform/terminal/input/observed_decoder.h"
#include "tests/platform/terminal/input/records_text.h"

namespace {

// Feeds `bytes` in pieces cut at `cuts`, one poll each, 1 ms apart, then
// polls on past every timeout so that all presses are handed out.
std::vector<INPUT_RECORD> FeedAll(ObservedDecoder& decoder, const std::string& bytes,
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
    ObservedDecoder decoder;
    decoder.SetExactKeys(exact);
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
        {"Escape twice in one read: two presses", "\x1b\x1b", "K27d K27u K27d K27u | "},
        {"Alt+Enter", "\x1b\r", "K13d+alt K13u+alt | "},
        {"Space", " ", "K32d K32u | "},
        {"Enters sent together are as many presses", "\r\r\r", "K13d K13u K13d K13u K13d K13u | "},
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
        // Recorded from rxvt-unicode 9.30, whose motion reports name the
        // last button used, not one held.
        {"rxvt-unicode: motion after a left click holds nothing",
         "\x1b[<31;7;4M\x1b[<0;8;4M\x1b[<0;8;4m\x1b[<32;12;5M\x1b[<32;15;5M",
         " | M6,3 b0 f1 M6,3 b0 f0 M7,3 b0 f1 M7,3 b1 f0 M7,3 b0 f0 M11,4 b0 f1 M14,4 b0 f1"},
        {"rxvt-unicode: motion after a right click holds nothing",
         "\x1b[<2;25;7M\x1b[<2;25;7m\x1b[<34;28;7M",
         " | M24,6 b0 f1 M24,6 b2 f0 M24,6 b0 f0 M27,6 b0 f1"},
        {"rxvt-unicode: motion after a wheel turn is no turn",
         "\x1b[<64;32;7M\x1b[<96;35;7M", " | M31,6 b0 f1 M31,6 b780000 f4 M34,6 b0 f1"},
        {"rxvt-unicode: a drag holds the button until its release",
         "\x1b[<0;15;5M\x1b[<32;18;6M\x1b[<0;22;6m\x1b[<32;25;7M",
         " | M14,4 b0 f1 M14,4 b1 f0 M17,5 b1 f1 M21,5 b1 f1 M21,5 b0 f0 M24,6 b0 f1"},
        {"rxvt-unicode: a drag released above and left of the window",
         "\x1b[<0;7;4M\x1b[<32;-18;-6M\x1b[<0;-18;-6m\x1b[<32;7;4M",
         " | M6,3 b0 f1 M6,3 b1 f0 M0,0 b0 f0 M6,3 b0 f1"},
        {"xterm: a drag out of the window", "\x1b[<0;8;4M\x1b[<32;1;1M\x1b[<0;1;1m\x1b[<35;10;4M",
         " | M7,3 b0 f1 M7,3 b1 f0 M0,0 b1 f1 M0,0 b0 f0 M9,3 b0 f1"},
        {"kitty: a release lost outside the window, then motion", "\x1b[<0;6;3M\x1b[<35;7;3M",
         " | M5,2 b0 f1 M5,2 b1 f0 M6,2 b0 f1"},
        {"a press left of the window is no press", "\x1b[<0;-3;4M\x1b[<0;0;4M", " | "},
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
        {"kitty form unasked: a press with a later release", "\x1b[13;2u", "K13d+mod K13u+mod | "},
        {"kitty form unasked: keypad Enter", "\x1b[57414u", "K13d+enh K13u+enh | "},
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
            ObservedDecoder decoder;
            decoder.SetExactKeys(c.exact);
            EXPECT_EQ(Describe(FeedAll(decoder, c.bytes, {cut})), c.expected) << c.name << ", cut at " << cut;
        }
        // Every byte in a poll of its own.
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            cuts.push_back(cut);
        }
        ObservedDecoder decoder;
        decoder.SetExactKeys(c.exact);
        EXPECT_EQ(Describe(FeedAll(decoder, c.bytes, cuts)), c.expected) << c.name << ", byte by byte";
    }
}

TEST(InputDecoderTest, StartUpAnswersAreSeen) {
    ObservedDecoder decoder;
    FeedAll(decoder, "\x1b[?62;22c");
    EXPECT_TRUE(decoder.deviceAnswered);
    EXPECT_FALSE(decoder.kittyAnswered);
    FeedAll(decoder, "\x1b[?0u");
    EXPECT_TRUE(decoder.kittyAnswered);
    // xterm lists more attributes than any key report has parameters.
    ObservedDecoder xterm;
    FeedAll(xterm, "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c");
    EXPECT_TRUE(xterm.deviceAnswered);
    // A cursor position report, rows counted from 1; nothing else is one.
    EXPECT_EQ(decoder.reportedRow, -1);
    EXPECT_TRUE(FeedAll(decoder, "\x1b[30;1R").empty());
    EXPECT_EQ(decoder.reportedRow, 29);
    decoder.reportedRow = -1;
    FeedAll(decoder, "\x1b[?30;1R\x1b[5R\x1b[<0;3;4M");
    EXPECT_EQ(decoder.reportedRow, -1);
}

TEST(InputDecoderTest, KittySignalKeysAreCountedOnPressAndRepeat) {
    ObservedDecoder decoder;
    const std::vector<INPUT_RECORD> records =
        FeedAll(decoder, "\x1b[99;5u\x1b[99;5:2u\x1b[99;5:3u\x1b[92;5u\x1b[122;69u\x1b[99;7u\x1b[99u");
    EXPECT_EQ(decoder.interruptRequests, 2);  // not the release, not Ctrl+Alt+C, not C
    EXPECT_EQ(decoder.quitRequests, 1);
    EXPECT_EQ(decoder.suspendRequests, 1);    // Caps Lock on does not matter
    EXPECT_TRUE(records.empty());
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
    ObservedDecoder decoder;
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
    // Nor is the game fed Enter presses long after: at the frame loop's
    // pace, what the flood left is handed out within a second of it.
    std::int64_t lastRecordNs = 0;
    for (std::int64_t now = 220 * kMs; now < 20'000 * kMs; now += 20 * kMs) {
        const std::size_t before = records.size();
        decoder.Decode(nullptr, 0, now, records);
        lastRecordNs = records.size() > before ? now : lastRecordNs;
    }
    EXPECT_LT(lastRecordNs, 1'000 * kMs) << "Enter still pressed " << lastRecordNs / kMs << " ms after the flood";
    EXPECT_EQ(records.back().Event.KeyEvent.bKeyDown, FALSE);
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
        ObservedDecoder decoder;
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

}  // namespace
