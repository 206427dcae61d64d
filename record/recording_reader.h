// Reads a recording back: bytes in, the header and then the events out, a
// repeat given back as the events it stands for. Pure, and safe on any
// bytes: whatever they hold, it gives events, the end, or a problem that
// says what is wrong and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "record/byte_coding.h"
#include "record/coding_state.h"
#include "record/event_window.h"
#include "record/recording_events.h"

namespace recording {

class RecordingReader {
public:
    enum class Status {
        Event,        // an event was read
        End,          // the bytes end after a whole event
        Truncated,    // they end inside one: a run cut off as it was written
        Corrupt,      // what is there is no recording, or a damaged one
        Unsupported,  // a newer format
    };

    RecordingReader(const void* bytes, std::size_t size);

    // The magic and the header; first of all.
    Status Start(Header& header);
    Status Next(Event& event);
    // What went wrong, for a status past End: a sentence without a period.
    const std::string& Problem() const { return problem; }
    // How many bytes have been read.
    std::size_t Offset() const { return static_cast<std::size_t>(at - begin); }

private:
    Status Fail(Status status, const std::string& what, const unsigned char* where);
    // One event from `in`, its tag first; `where` is its place in the file.
    Status Decode(ByteCursor& in, Event& event, const unsigned char* where);
    void Remember(const Event& event, const std::string& encoded);

    const unsigned char* begin;
    const unsigned char* at;
    const unsigned char* end;
    Header header;
    CodingState state;
    bool started = false;
    std::string problem;
    // The latest events as written: a repeat decodes them again in the
    // state of its own time.
    EventWindow history;
    std::string copy;
    // A repeat being given back: how far back, how many still to come.
    std::uint64_t period = 0;
    std::uint64_t remaining = 0;
    const unsigned char* repeatAt = nullptr;
};

}  // namespace recording
