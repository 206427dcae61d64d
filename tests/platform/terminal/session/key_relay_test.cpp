// The key relay's word on when its bytes came: each read it takes from the
// terminal (here a pipe) is a run of the bytes that came out, at the time of
// that read, however the input side later reads them.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/session/key_relay.h"
#include "platform/terminal/session/monotonic_clock.h"
#include "platform/terminal/session/terminal_signals.h"

namespace {

// Reads what comes out of the relay until `count` bytes have.
std::string ReadOut(int fd, std::size_t count) {
    std::string out;
    while (out.size() < count) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) {
            break;
        }
        char chunk[256];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        out.append(chunk, static_cast<std::size_t>(got));
    }
    return out;
}

TEST(KeyRelayTest, EachReadOfTheTerminalIsARunAtItsTime) {
    EmergencyRestore restore;
    restore.needed.store(1);  // modes of ours are on: the relay may read
    TerminalSignals signals(restore);
    int terminal[2];
    ASSERT_EQ(pipe(terminal), 0);
    {
        KeyRelay relay(terminal[0], -1, restore);
        ASSERT_GE(relay.ReadFd(), 0);
        // Chunks the terminal sends one at a time, each out of the relay
        // before the next is sent: a read of its own each.
        const std::vector<std::string> chunks = {"\r", "abc", "\x1b[A", "\r"};
        std::vector<std::int64_t> sent;
        std::vector<std::int64_t> out;
        std::string stream;
        for (const std::string& chunk : chunks) {
            sent.push_back(MonotonicNanoseconds());
            ASSERT_EQ(write(terminal[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
            stream += ReadOut(relay.ReadFd(), chunk.size());
            out.push_back(MonotonicNanoseconds());
        }
        ASSERT_EQ(stream, "\rabc\x1b[A\r");
        // Asked for all of it, and from its middle on, as the input side
        // asks after reading some.
        struct Ask {
            std::uint64_t from;
            std::size_t count;
            std::vector<std::size_t> ends;
            std::vector<int> chunk;  // of each run, the chunk whose read it is
        };
        const Ask asks[] = {
            {0, 8, {1, 4, 7, 8}, {0, 1, 2, 3}},
            {2, 5, {2, 5}, {1, 2}},
            {7, 1, {1}, {3}},
        };
        for (const Ask& ask : asks) {
            SCOPED_TRACE(testing::Message() << "from " << ask.from << ", " << ask.count << " bytes");
            std::vector<ArrivalRun> runs;
            relay.Arrivals(ask.from, ask.count, runs);
            ASSERT_EQ(runs.size(), ask.ends.size());
            for (std::size_t i = 0; i < runs.size(); ++i) {
                EXPECT_EQ(runs[i].end, ask.ends[i]);
                const int chunk = ask.chunk[i];
                EXPECT_GE(runs[i].ns, sent[static_cast<std::size_t>(chunk)]);
                EXPECT_LE(runs[i].ns, out[static_cast<std::size_t>(chunk)]);
            }
        }
        // Beyond what came out, nothing is known.
        std::vector<ArrivalRun> later;
        relay.Arrivals(8, 3, later);
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(later[0].end, 3u);
        EXPECT_EQ(later[0].ns, -1);
    }
    close(terminal[0]);
    close(terminal[1]);
}

// A session reads far more often than the relay keeps reads: the latest
// reads are still known by their times, and those written over are told
// as not known rather than given another read's time.
TEST(KeyRelayTest, ReadsWrittenOverAreNotKnownAndTheLatestStillAre) {
    EmergencyRestore restore;
    restore.needed.store(1);
    TerminalSignals signals(restore);
    int terminal[2];
    ASSERT_EQ(pipe(terminal), 0);
    {
        KeyRelay relay(terminal[0], -1, restore);
        ASSERT_GE(relay.ReadFd(), 0);
        // One byte a read, each out before the next goes in: many more
        // reads than the relay keeps.
        const std::size_t kReads = 600;
        std::vector<std::int64_t> sent;
        std::vector<std::int64_t> out;
        for (std::size_t i = 0; i < kReads; ++i) {
            sent.push_back(MonotonicNanoseconds());
            ASSERT_EQ(write(terminal[1], "a", 1), 1);
            ASSERT_EQ(ReadOut(relay.ReadFd(), 1), "a") << "read " << i;
            out.push_back(MonotonicNanoseconds());
        }
        // The last bytes, as a poll reads them: one run each, at its read.
        const std::uint64_t from = kReads - 5;
        std::vector<ArrivalRun> latest;
        relay.Arrivals(from, 5, latest);
        ASSERT_EQ(latest.size(), 5u);
        for (std::size_t i = 0; i < latest.size(); ++i) {
            EXPECT_EQ(latest[i].end, i + 1);
            EXPECT_GE(latest[i].ns, sent[from + i]);
            EXPECT_LE(latest[i].ns, out[from + i]);
        }
        // From the first byte on: what is written over is not known, and
        // the rest runs as it came, the last at its own read.
        std::vector<ArrivalRun> whole;
        relay.Arrivals(0, kReads, whole);
        ASSERT_GE(whole.size(), 2u);
        EXPECT_EQ(whole.front().ns, -1);
        EXPECT_GT(whole.front().end, 0u);
        EXPECT_LT(whole.front().end, kReads - 5);
        EXPECT_EQ(whole.back().end, kReads);
        EXPECT_GE(whole.back().ns, sent.back());
        EXPECT_LE(whole.back().ns, out.back());
        for (std::size_t i = 1; i < whole.size(); ++i) {
            const std::size_t byte = whole[i].end - 1;
            EXPECT_EQ(whole[i].end, whole[i - 1].end + 1) << "one byte a read";
            EXPECT_GE(whole[i].ns, sent[byte]);
            EXPECT_LE(whole[i].ns, out[byte]);
        }
    }
    close(terminal[0]);
    close(terminal[1]);
}

}  // namespace
