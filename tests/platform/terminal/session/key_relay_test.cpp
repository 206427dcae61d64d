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

}  // namespace
