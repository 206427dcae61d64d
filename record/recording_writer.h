// Turns a run's events into the bytes of a recording, as they come. Each
// event is written as its difference from what came before (see
// coding_state.h), and a run of events written just as earlier ones were
// (an idle game's passes, the same answer to the same question) is held
// back and written as one repeat: an idle minute costs a few bytes a
// second. Pure: the bytes wait in Bytes() for the owner to write out and
// clear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/coding_state.h"
#include "record/event_window.h"
#include "record/recording_events.h"

namespace recording {

class RecordingWriter {
public:
    // The magic and the header are the first bytes.
    explicit RecordingWriter(const Header& header);

    void Add(const Event& event);
    // Writes the run of repeats held back, if any: so that a file cut off
    // later still holds everything up to here.
    void EndRepeat();
    // The bytes written so far and not yet taken.
    std::string& Bytes() { return bytes; }
    // Whether a run of repeats is held back.
    bool Holding() const { return held != 0; }

private:
    std::uint64_t PeriodsMatching(const std::string& encoded) const;

    // As of the last event added, held back or not.
    CodingState state;
    std::string bytes;
    EventWindow history;
    std::string encoded;
    // The repeat held back: how many events, and the periods (bit L-1 for
    // L events back) that all of them match.
    std::uint64_t held = 0;
    std::uint64_t periods = 0;
};

// The bytes of one event as a literal, given the state before it; for tests
// and tools that write recordings of their own.
std::string EncodeEvent(const Event& event, const CodingState& state);

}  // namespace recording
