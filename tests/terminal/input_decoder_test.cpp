// The terminal's bytes to console input records, as a pure function.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/input/input_decoder.h"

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
    // xterm lists more attributes than any key report has parameters.
    InputDecoder xterm;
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

TEST(InputDecoderTest, LegacyPressesStayDownUntilTheirRepeatsStop) {
    InputDecoder decoder;
    // Enter, Space and a lone Escape before the first poll, then quiet.
    const std::vector<std::string> polls = Polls(decoder, {"\r \x1b", "", "", "", "", "", "", ""});
    const std::vector<std::string> expected = {
        "K13d K32d | ",  // down in the poll that reads them
        " | ",
        "K27d | ",       // the Escape's time is up
        " | ",
        " | ",
        "K13u K27u K32u | ",  // no repeat within the repeat gap of their bytes: up
        " | ",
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
    std::vector<std::string> inputs(12);
    inputs[0] = inputs[5] = "\r";  // 100 ms apart: the first's key-up is due
    const std::vector<std::string> polls = Polls(decoder, inputs);
    // Each key-up comes 100 ms after its byte.
    const std::vector<std::string> expected = {"K13d | ", " | ", " | ", " | ", " | ", "K13u | ",
                                               "K13d | ", " | ", " | ", " | ", "K13u | ", " | "};
    EXPECT_EQ(polls, expected);
}

// A key's bytes arriving at the given times (ms), read by polls every
// `periodMs` (20 ms when the frame loop keeps up) from `phaseMs` on: how
// many presses the reader sees. Records of the key must alternate down and
// up and end up.
using Arrivals = std::vector<std::pair<double, std::string>>;

// With `stallMs`, the first poll due after `stallAtMs` comes that much
// late (a busy machine, a slow frame), and polls begin before the first
// byte, as in a running program.
int PressesSeenAt(const Arrivals& arrivals, double phaseMs, double periodMs, double stallAtMs = 0,
                  double stallMs = 0) {
    InputDecoder decoder;
    std::vector<INPUT_RECORD> records;
    std::size_t next = 0;
    const double endMs = arrivals.back().first + 2000;
    bool stalled = stallMs == 0;
    for (double poll = stalled ? phaseMs : phaseMs - 100; poll <= endMs; poll += periodMs) {
        if (!stalled && poll >= stallAtMs) {
            poll += stallMs;
            stalled = true;
        }
        std::string read;
        for (; next < arrivals.size() && arrivals[next].first <= poll; ++next) {
            read += arrivals[next].second;
        }
        decoder.Decode(read.data(), read.size(), static_cast<std::int64_t>(poll * kMs), records);
    }
    int presses = 0;
    bool down = false;
    for (const INPUT_RECORD& record : records) {
        EXPECT_EQ(record.EventType, KEY_EVENT);
        EXPECT_NE(record.Event.KeyEvent.bKeyDown != 0, down) << "a key goes down or up, not twice the same";
        down = record.Event.KeyEvent.bKeyDown != 0;
        presses += down ? 1 : 0;
    }
    EXPECT_FALSE(down) << "the key is let go";
    return presses;
}

// The polls' phase against the bytes is chance: the fewest and the most
// presses over phases 0 to 19 ms.
std::pair<int, int> PressesSeen(const Arrivals& arrivals, double periodMs = 20) {
    std::pair<int, int> range(1 << 20, 0);
    for (int phase = 0; phase < periodMs; ++phase) {
        const int presses = PressesSeenAt(arrivals, phase, periodMs);
        range.first = std::min(range.first, presses);
        range.second = std::max(range.second, presses);
    }
    return range;
}

std::pair<int, int> PressesSeen(const std::vector<double>& arrivalsMs, const std::string& bytes,
                                double periodMs = 20) {
    Arrivals arrivals;
    for (double at : arrivalsMs) {
        arrivals.emplace_back(at, bytes);
    }
    return PressesSeen(arrivals, periodMs);
}

// A held key: the press, the first repeat `delayMs` later, then one every
// `periodMs` until `heldMs`.
std::vector<double> Held(double heldMs, double delayMs = 660, double periodMs = 40) {
    std::vector<double> arrivals = {0};
    for (double t = delayMs; t < heldMs; t += periodMs) {
        arrivals.push_back(t);
    }
    return arrivals;
}

TEST(InputDecoderTest, AHeldKeyIsOnePressAndQuickTapsStayApart) {
    struct Case {
        const char* name;
        std::vector<double> arrivalsMs;
        int presses;
    };
    const std::vector<Case> cases = {
        // Recorded in xterm under Xvfb (X's default repeat: 660 ms, 25/s).
        {"xterm: held for 1 s", {0, 659.5, 699.5, 739.9, 780.0, 820.3, 860.5, 899.6, 939.9, 980.0}, 1},
        {"xterm: two taps 166 ms apart", {0, 166.4}, 2},
        {"two taps 150 ms apart", {0, 150}, 2},
        {"held for 3 s", Held(3000), 1},
        {"held with 500 ms and 30 a second (GNOME's default)", Held(1000, 500, 33), 1},
        {"held, its repeats read up to 60 ms apart", {0, 660, 720, 740, 800, 820, 880, 900, 960}, 1},
        {"three taps 300 ms apart", {0, 300, 600}, 3},
        {"two taps 900 ms apart", {0, 900}, 2},
        {"a tap, then a key held from 400 ms", {0, 400, 1060, 1100, 1140, 1180}, 2},
        // The one repeat of a key held 0.68 s cannot be told from a tap.
        {"held just past the first repeat", Held(680), 2},
        {"held twice, 500 ms apart", {0, 660, 700, 740, 1240, 1900, 1940, 1980}, 2},
    };
    for (const Case& c : cases) {
        const std::pair<int, int> exactly(c.presses, c.presses);
        EXPECT_EQ(PressesSeen(c.arrivalsMs, "\r"), exactly) << c.name << " (Enter)";
        EXPECT_EQ(PressesSeen(c.arrivalsMs, "\x1b"), exactly) << c.name << " (Escape)";
    }
}

TEST(InputDecoderTest, EscapeThroughMultiplexersCountsAsPressed) {
    // Recorded under Xvfb, in xterm. GNU screen and tmux (with its default
    // escape-time, 500 ms) hold a lone Escape back and send it with the
    // next: two taps as one pair, a held key as a stream of pairs 80 ms
    // apart (read up to 100 ms apart), and the repeat the pairs leave over
    // alone, long after them.
    const std::string pair = "\x1b\x1b";
    struct Case {
        const char* name;
        Arrivals arrivals;
        int presses;
    };
    const std::vector<Case> cases = {
        {"tmux, escape-time 10 ms: held 1 s",
         {{0, "\x1b"}, {660, "\x1b"}, {701, "\x1b"}, {740, "\x1b"}, {780, "\x1b"}, {820, "\x1b"},
          {861, "\x1b"}, {901, "\x1b"}, {941, "\x1b"}, {981, "\x1b"}},
         1},
        {"tmux, escape-time 10 ms: two taps", {{0, "\x1b"}, {175, "\x1b"}}, 2},
        {"tmux: held 1 s", {{0, "\x1b"}, {202, pair}, {282, pair}, {363, pair}, {443, pair}, {983, "\x1b"}}, 1},
        {"tmux: held 1 s, the pairs leaving none over",
         {{0, "\x1b"}, {202, pair}, {282, pair}, {363, pair}, {443, pair}}, 1},
        {"tmux: held 3 s", [&] {
             Arrivals held = {{0, "\x1b"}};
             for (double at = 200; at < 2500; at += 80) {
                 held.emplace_back(at, pair);
             }
             held.emplace_back(3000, "\x1b");
             return held;
         }(), 1},
        {"tmux: two taps 150 or 300 ms apart come as one pair", {{0, pair}}, 2},
        {"tmux: four taps 300 ms apart come as two pairs", {{0, pair}, {600, pair}}, 4},
        {"tmux: a tap, then two taps", {{0, "\x1b"}, {400, pair}}, 3},
        {"GNU screen: held 1 s", {{0, "\x1b"}, {80, pair}, {161, pair}, {241, pair}, {321, pair}, {622, "\x1b"}}, 1},
        {"GNU screen: two taps", {{0, "\x1b"}, {300, "\x1b"}}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PressesSeen(c.arrivals), std::make_pair(c.presses, c.presses)) << c.name;
    }
}

TEST(InputDecoderTest, AHeldEscapeIsOnePressHoweverLateThePollsCome) {
    // rxvt-unicode repeats a held key first after 661 ms, then every 40 ms:
    // as often as a lone Escape is waited for. The frame loop polls every
    // 20 ms, later on a busy machine or a slow frame.
    for (double periodMs : {20.0, 25.0, 33.0, 40.0, 50.0}) {
        EXPECT_EQ(PressesSeen(Held(1000, 661, 40), "\x1b", periodMs), std::make_pair(1, 1))
            << "polls " << periodMs << " ms apart";
        EXPECT_EQ(PressesSeen(Held(3000, 661, 40), "\x1b", periodMs), std::make_pair(1, 1))
            << "held 3 s, polls " << periodMs << " ms apart";
        EXPECT_EQ(PressesSeen({0, 300}, "\x1b", periodMs), std::make_pair(2, 2))
            << "two taps, polls " << periodMs << " ms apart";
    }
}

TEST(InputDecoderTest, APollComingLateChangesNoCount) {
    // Bytes read after a stall came one by one over it: a held key's
    // repeats, not presses, and the key stays down. Taps stay apart while
    // the stall is shorter than the time between them.
    struct Case {
        const char* name;
        std::vector<double> arrivalsMs;
        int presses;
        std::vector<double> stallsMs;
    };
    const std::vector<double> shorter = {60, 100};
    const std::vector<double> longer = {60, 100, 150, 250};
    const std::vector<Case> cases = {
        {"held for 1 s", Held(1000), 1, longer},
        {"held for 3 s", Held(3000), 1, longer},
        {"held with rxvt-unicode's repeat", Held(1000, 661, 40), 1, longer},
        {"two taps 150 ms apart", {0, 150}, 2, shorter},
        {"three taps 300 ms apart", {0, 300, 600}, 3, shorter},
        {"a tap, then a key held from 400 ms", {0, 400, 1060, 1100, 1140, 1180}, 2, shorter},
    };
    for (const Case& c : cases) {
        for (double stallMs : c.stallsMs) {
            for (double at = 0; at < c.arrivalsMs.back() + 200; at += 10) {
                for (double phase : {0.0, 7.0, 13.0}) {
                    for (const char* key : {"\r", "\x1b"}) {
                        Arrivals arrivals;
                        for (double arrival : c.arrivalsMs) {
                            arrivals.emplace_back(arrival, key);
                        }
                        EXPECT_EQ(PressesSeenAt(arrivals, phase, 20, at, stallMs), c.presses)
                            << c.name << (key[0] == '\r' ? " (Enter)" : " (Escape)") << ", a poll " << stallMs
                            << " ms late at " << at << " ms, phase " << phase;
                    }
                }
            }
        }
    }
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

}  // namespace
