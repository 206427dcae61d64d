// The diagnostic log's lines as a replay reads them back: a poll's bytes
// and the runs they came in, whatever they hold, and nothing from a line
// that is none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/session/monotonic_clock.h"
#include "platform/terminal/session/session_log.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace {

TEST(SessionLogTest, APollsBytesAndTheirArrivalsReadBackAsWritten) {
    ScratchDirectory scratch;
    const std::string path = scratch.Path() + "/session.log";
    // The length is spelled out because the text holds a NUL, where a plain C string would end
    // after three bytes.
    const std::string bytes("\x1b[A\0\xff\r", 6);
    std::int64_t startNs = 0;
    std::int64_t pollNs = 0;
    {
        // The log is gone at the end of this block, before the file is read. Only two lines are
        // asked for below; the third, "end", is the log's own.
        SessionLog log;
        ASSERT_TRUE(log.Open(path.c_str()));
        startNs = log.StartNs();
        pollNs = MonotonicNanoseconds() + 5'000'000'000;  // past a whole second
        // Each end is exclusive and counts from the poll's first byte: byte 0 came at an unknown
        // time (-1), bytes 1 to 3 came 1.000000123 s after the start, and bytes 4 and 5 came at
        // the poll.
        const std::vector<ArrivalRun> arrivals = {{1, -1}, {4, startNs + 1'000'000'123}, {6, pollNs}};
        log.Bytes(pollNs, bytes.data(), bytes.size(), &arrivals);
        log.Bytes(pollNs, nullptr, 0, &arrivals);  // a poll that read nothing
    }
    std::istringstream lines(ReadFile(path));
    std::string text;
    std::vector<LogLine> parsed;
    LogLine line;
    while (std::getline(lines, text)) {
        ASSERT_TRUE(ParseLogLine(text, line)) << text;
        parsed.push_back(line);
    }
    ASSERT_EQ(parsed.size(), 3u);  // and "end"
    EXPECT_EQ(parsed[0].kind, "in");
    EXPECT_EQ(parsed[0].ns, pollNs - startNs);
    std::string read;
    std::vector<ArrivalRun> runs;
    ASSERT_TRUE(ParseLogBytes(parsed[0].text, startNs, read, runs)) << parsed[0].text;
    EXPECT_EQ(read, bytes);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].end, 1u);
    EXPECT_EQ(runs[0].ns, -1);
    EXPECT_EQ(runs[1].end, 4u);
    EXPECT_EQ(runs[1].ns, startNs + 1'000'000'123);
    EXPECT_EQ(runs[2].ns, pollNs);
    // The string and the runs still hold the first line's contents, so finding them empty shows
    // that parsing replaces what was there.
    ASSERT_TRUE(ParseLogBytes(parsed[1].text, startNs, read, runs)) << parsed[1].text;
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(parsed[2].kind, "end");

    // An odd number of hex digits, letters that are no hex, broken arrivals and trailing words
    // each refuse the whole line.
    for (const char* garbage : {"1b5", "1bzz", "1b came=x", "1b came=1:?,", "1b tail"}) {
        EXPECT_FALSE(ParseLogBytes(garbage, 0, read, runs)) << garbage;
    }
    for (const char* garbage : {"", "in 1b", "1.5in", "x.000000001 in"}) {
        EXPECT_FALSE(ParseLogLine(garbage, line)) << garbage;
    }
}

}  // namespace
