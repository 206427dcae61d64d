// A run kept in memory, as a page keeps it: under its bound the whole run
// is kept, to its end; a run that reaches the bound is kept up to there,
// as whole records that read back as a run cut off, and nothing after.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "record/recording_reader.h"
#include "record/run_tape.h"
#include "tests/support/input_records.h"

namespace {

using recording::Event;
using recording::RecordingReader;
using recording::RunTape;
using recording::Value;
using recording::ValueKind;

struct Kept {
    bool full = false;
    std::string bytes;
};

// `seconds` of a game that clicks, draws a new picture and reads the clock
// at every pass, kept in memory under `bound`.
Kept KeepARun(int seconds, std::size_t bound) {
    const std::string path = testing::TempDir() + "/run_tape_test.rec";
    Kept kept;
    {
        RunTape tape;
        std::string problem;
        EXPECT_TRUE(tape.Keep(path, recording::Header(), problem, true, bound)) << problem;
        constexpr std::int64_t kFrequency = 1000000000;
        tape.StartClock(0, kFrequency);
        std::vector<CHAR_INFO> cells(2000);
        for (int pass = 0; pass < seconds * 30; ++pass) {
            const std::int64_t now = std::int64_t{pass} * kFrequency / 30 + 1;
            const SHORT column = static_cast<SHORT>(pass % 80);
            tape.Stepped(now, {records::MouseRecord(column, 3, records::kLeft, MOUSE_MOVED)});
            tape.KeepValue(ValueKind::GetTime, {Value::Number(static_cast<double>(now) / kFrequency)});
            tape.Drawing(now);
            cells[static_cast<std::size_t>(pass) % cells.size()].Char.UnicodeChar = static_cast<WCHAR>('a' + pass % 26);
            tape.Presented(cells.data(), cells.size());
        }
        tape.Ended(0);
        kept.full = tape.Full();
    }
    std::ifstream in(path, std::ios::binary);
    kept.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return kept;
}

struct ReadBack {
    RecordingReader::Status status = RecordingReader::Status::End;
    std::size_t passes = 0;
    bool ended = false;
};

ReadBack Read(const std::string& bytes) {
    ReadBack back;
    RecordingReader reader(bytes.data(), bytes.size());
    recording::Header header;
    back.status = reader.Start(header);
    Event event;
    while (back.status == RecordingReader::Status::Event &&
           (back.status = reader.Next(event)) == RecordingReader::Status::Event) {
        back.passes += event.type == Event::Type::Pass ? 1 : 0;
        back.ended = back.ended || event.type == Event::Type::End;
    }
    return back;
}

TEST(RunTape, AKeptRunStopsWholeAtItsMemoryBound) {
    const Kept whole = KeepARun(10, SIZE_MAX);
    EXPECT_FALSE(whole.full);
    const ReadBack all = Read(whole.bytes);
    EXPECT_EQ(all.status, RecordingReader::Status::End);
    EXPECT_TRUE(all.ended);
    EXPECT_EQ(all.passes, 300u);

    const std::size_t bound = whole.bytes.size() / 3;
    const Kept cut = KeepARun(10, bound);
    EXPECT_TRUE(cut.full);
    EXPECT_LE(cut.bytes.size(), bound);
    EXPECT_GT(cut.bytes.size(), bound - 200) << "far less was kept than there was room for";
    // What it kept is the run as it began, in whole records, and no end.
    EXPECT_EQ(cut.bytes, whole.bytes.substr(0, cut.bytes.size()));
    const ReadBack part = Read(cut.bytes);
    EXPECT_EQ(part.status, RecordingReader::Status::End);
    EXPECT_FALSE(part.ended);
    EXPECT_GT(part.passes, 50u);
    EXPECT_LT(part.passes, 200u);
}

}  // namespace
