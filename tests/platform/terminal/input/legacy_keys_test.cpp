// Enter, Escape and Space from terminals that report no releases, through
// the decoder: presses stay down until their repeats stop, a held key is one
// press and quick taps stay apart, through multiplexers and however late the
// polls come.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/input/input_decoder.h"
#include "tests/platform/terminal/input/observed_decoder.h"
#include "tests/platform/terminal/input/records_text.h"

namespace {

// What a console reader sees: each poll's records.
std::vector<std::string> Polls(ObservedDecoder& decoder, const std::vector<std::string>& inputs) {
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
    ObservedDecoder decoder;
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
    ObservedDecoder decoder;
    std::vector<INPUT_RECORD> records;
    decoder.Decode("\x1b", 1, 0, records);
    decoder.Decode(nullptr, 0, kEscapeTimeoutNs - 1, records);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(decoder.HasPartial());
    decoder.Decode(nullptr, 0, kEscapeTimeoutNs, records);
    EXPECT_EQ(Describe(records), "K27d | ");

    // The rest of a sequence within the timeout: no Escape.
    ObservedDecoder other;
    records.clear();
    other.Decode("\x1b", 1, 0, records);
    other.Decode("[<35;4;4M", 9, kEscapeTimeoutNs - 1, records);
    other.Decode(nullptr, 0, 10 * kEscapeTimeoutNs, records);
    EXPECT_EQ(Describe(records), " | M3,3 b0 f1");
}

TEST(InputDecoderTest, APressIsNeverLostWhenItsReleaseIsDue) {
    // A press arriving in the poll that releases the previous one waits for
    // the next poll, or the two records would cancel out for the reader.
    ObservedDecoder decoder;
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
// byte, as in a running program. `exact`: each byte's time is known (as the
// key relay tells), else it is the poll's. `everyKey`: for a game that reads
// every key, whose held key is down again with no new press.
int PressesSeenAt(const Arrivals& arrivals, double phaseMs, double periodMs, double stallAtMs = 0,
                  double stallMs = 0, bool exact = false, bool everyKey = false) {
    ObservedDecoder decoder;
    decoder.SetEveryKey(everyKey);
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
        std::vector<ArrivalRun> runs;
        for (; next < arrivals.size() && arrivals[next].first <= poll; ++next) {
            read += arrivals[next].second;
            runs.push_back({read.size(), static_cast<std::int64_t>(arrivals[next].first * kMs)});
        }
        decoder.Decode(read.data(), read.size(), static_cast<std::int64_t>(poll * kMs), records,
                       exact ? &runs : nullptr);
    }
    int presses = 0;
    bool down = false;
    for (const INPUT_RECORD& record : records) {
        EXPECT_EQ(record.EventType, KEY_EVENT);
        if (record.Event.KeyEvent.wVirtualKeyCode == 0) {
            continue;  // what the key typed
        }
        EXPECT_NE(record.Event.KeyEvent.bKeyDown != 0, down) << "a key goes down or up, not twice the same";
        down = record.Event.KeyEvent.bKeyDown != 0;
        presses += down && record.Event.KeyEvent.wRepeatCount != 0 ? 1 : 0;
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
        {"tmux: held 0.75 s", {{0, "\x1b"}, {202, pair}, {742, "\x1b"}}, 1},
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
                        // The bytes' own times known or not, as the key
                        // relay tells them or not.
                        for (bool exact : {false, true}) {
                            EXPECT_EQ(PressesSeenAt(arrivals, phase, 20, at, stallMs, exact), c.presses)
                                << c.name << (key[0] == '\r' ? " (Enter)" : " (Escape)") << ", a poll " << stallMs
                                << " ms late at " << at << " ms, phase " << phase << (exact ? ", times known" : "");
                        }
                    }
                }
            }
        }
    }
}

TEST(InputDecoderTest, BytesOfAKeyTooCloseForRepeatsAreNeverLost) {
    // A program or a multiplexer's send-keys can write a key's byte twice
    // a few milliseconds apart, closer than any repeat; read in one poll,
    // each stamped with its time, the second must not take the place of
    // the first: at least the first is a press, for every key and for a
    // game that reads every key alike.
    for (double gapMs : {6.0, 9.0, 12.0, 18.0}) {
        for (const std::pair<const char*, const char*>& key : {std::make_pair("\r", "Enter"), std::make_pair(" ", "Space"),
                                                               std::make_pair("a", "A")}) {
            for (bool everyKey : {false, true}) {
                if (key.first[0] == 'a' && !everyKey) {
                    continue;  // a letter is a key only for such a game
                }
                for (int phase = 0; phase < 20; ++phase) {
                    const Arrivals arrivals = {{100, key.first}, {100 + gapMs, key.first}};
                    EXPECT_GE(PressesSeenAt(arrivals, phase, 20, 0, 0, true, everyKey), 1)
                        << key.second << " twice " << gapMs << " ms apart, phase " << phase
                        << (everyKey ? ", every key read" : "");
                }
            }
        }
    }
}

// For each key-down of `key` (Enter), how long after its byte came the poll
// that handed it out came, in ms: bytes arriving at `arrivalsMs`, read by
// polls every 20 ms from `phaseMs` on, each poll's bytes known to have
// come when they did (`exact`, as the key relay tells) or at the poll.
std::vector<double> PressDelays(const std::vector<double>& arrivalsMs, double phaseMs, bool exact) {
    ObservedDecoder decoder;
    std::vector<double> delays;
    std::vector<double> sent;
    std::size_t next = 0;
    for (double poll = phaseMs - 100; poll <= arrivalsMs.back() + 1000; poll += 20) {
        std::string read;
        std::vector<ArrivalRun> runs;
        for (; next < arrivalsMs.size() && arrivalsMs[next] <= poll; ++next) {
            read += "\r";
            runs.push_back({read.size(), static_cast<std::int64_t>(arrivalsMs[next] * kMs)});
            sent.push_back(arrivalsMs[next]);
        }
        std::vector<INPUT_RECORD> records;
        decoder.Decode(read.data(), read.size(), static_cast<std::int64_t>(poll * kMs), records,
                       exact ? &runs : nullptr);
        for (const INPUT_RECORD& record : records) {
            if (record.Event.KeyEvent.bKeyDown != 0) {
                // The press is the latest byte not yet pressed.
                delays.push_back(poll - sent[delays.size() < sent.size() ? sent.size() - 1 : 0]);
            }
        }
    }
    return delays;
}

TEST(InputDecoderTest, OnceAKeyHasBeenHeldATapWaitsOnlyWhereARepeatCouldFall) {
    // X's default repeat: the first after 660 ms, then every 40 ms. A key
    // held for a second, then taps, each at the given distance after the
    // one before: where a first repeat cannot fall, down at the poll that
    // reads it; 660 ms after a press, as a first repeat would come, down
    // once no second repeat has followed within the interval (40 ms) and
    // what the readings may be off. Then held again: one press.
    const double kDelay = 660;
    const double kInterval = 40;
    struct Case {
        const char* name;
        double spacingMs;
        bool inDoubt;
    };
    const Case cases[] = {
        {"250 ms", 250, false}, {"400 ms", 400, false}, {"550 ms", 550, false},
        {"the repeat's delay", kDelay, true}, {"800 ms", 800, false}, {"2 s", 2000, false},
    };
    for (const bool exact : {true, false}) {
        // Exact times leave the readings nothing to be off by; polls' times
        // up to a poll's distance each, for the press and for the byte.
        const double late = exact ? 0 : 20;
        for (const Case& c : cases) {
            // Polls at any phase to the bytes, never at the very moment one
            // comes.
            for (double phase : {0.5, 5.5, 11.5, 17.5}) {
                SCOPED_TRACE(testing::Message() << c.name << (exact ? ", exact times" : ", polls' times")
                                                << ", phase " << phase);
                std::vector<double> arrivals = Held(1000, kDelay, kInterval);
                const double tap = 3000;
                arrivals.push_back(tap);
                arrivals.push_back(tap + c.spacingMs);
                for (double t = tap + c.spacingMs + 2000; t < tap + c.spacingMs + 3000;
                     t += t == tap + c.spacingMs + 2000 ? kDelay : kInterval) {
                    arrivals.push_back(t);
                }
                const std::vector<double> delays = PressDelays(arrivals, phase, exact);
                ASSERT_EQ(delays.size(), 4u) << "the hold, two taps, the hold again";
                EXPECT_LE(delays[1], 20) << "a tap a while after the hold";
                if (c.inDoubt) {
                    EXPECT_GT(delays[2], 20) << "a byte where a first repeat falls waits";
                    EXPECT_LE(delays[2], kInterval + 2 * late + kRepeatJitterNs / kMs + 20);
                } else {
                    EXPECT_LE(delays[2], 20) << "no wait where no repeat can fall";
                }
            }
        }
    }
    // Before any key was held, a tap where a first repeat might fall waits
    // the whole repeat gap.
    const std::vector<double> unlearned = PressDelays({0, 400}, 0, true);
    ASSERT_EQ(unlearned.size(), 2u);
    EXPECT_GE(unlearned[1], kKeyRepeatGapNs / kMs);
}

}  // namespace
