// Feeds arbitrary bytes to the recording reader: it must not crash, it must
// end with a problem named whenever it stops short of a clean end, and
// whatever events it gave must be ones the writer writes again as the same
// events, read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "record/recording_reader.h"
#include "record/recording_writer.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "recording reader check failed: %s\n", what);
        std::abort();
    }
}

// A repeat may stand for a million events: enough of them to check.
constexpr std::size_t kMostEvents = 100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using recording::RecordingReader;
    RecordingReader reader(data, size);
    recording::Header header;
    RecordingReader::Status status = reader.Start(header);
    std::vector<recording::Event> events;
    if (status == RecordingReader::Status::Event) {
        recording::Event event;
        while (events.size() < kMostEvents && (status = reader.Next(event)) == RecordingReader::Status::Event) {
            events.push_back(event);
        }
    }
    Check(reader.Offset() <= size, "the reader stays within its bytes");
    if (status != RecordingReader::Status::Event && status != RecordingReader::Status::End) {
        Check(!reader.Problem().empty(), "a problem is named");
    }
    if (header.version != recording::kFormatVersion) {
        return 0;
    }

    recording::RecordingWriter writer(header);
    for (const recording::Event& event : events) {
        writer.Add(event);
    }
    writer.EndRepeat();
    const std::string& again = writer.Bytes();
    RecordingReader back(again.data(), again.size());
    recording::Header headerAgain;
    Check(back.Start(headerAgain) == RecordingReader::Status::Event, "the writer's header reads back");
    Check(headerAgain.program == header.program && headerAgain.game == header.game &&
              headerAgain.randomDivisor == header.randomDivisor && headerAgain.trace == header.trace,
          "the header reads back the same");
    recording::Event event;
    for (const recording::Event& original : events) {
        Check(back.Next(event) == RecordingReader::Status::Event, "every event written reads back");
        Check(recording::SameEvent(event, original), "each reads back the same");
    }
    Check(back.Next(event) == RecordingReader::Status::End, "and nothing more");
    return 0;
}
