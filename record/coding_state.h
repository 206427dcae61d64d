// What the writer and the reader of a recording both remember between
// events, so that an event can be written as its difference from what came
// before: the last mouse position, the last value of each kind, and the
// last scaled number of each kind. It follows the events' content alone,
// however each was written (a repeat's copies move it too), so both ends
// keep the same.
#pragma once

#include <cstdint>
#include <vector>

#include "record/recording_events.h"

namespace recording {

struct CodingState {
    explicit CodingState(const Header& header);

    // The divisor of a kind's scaled numbers: 1 for whole numbers.
    std::uint64_t Divisor(ValueKind kind) const;
    // Whether `value` is n / Divisor(kind) exactly for a whole n, and which.
    bool Scaled(ValueKind kind, double value, std::int64_t& n) const;
    // Moves the state past `event`.
    void After(const Event& event);

    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    bool haveLast[kValueKinds] = {};
    std::vector<Value> last[kValueKinds];
    std::int64_t scaled[kValueKinds] = {};
    std::uint64_t divisors[kValueKinds] = {};
};

// Events compare by content, as a repeat copies them.
bool SameEvent(const Event& a, const Event& b);

// Whether `kind` is one this format knows.
bool KnownKind(unsigned kind);

}  // namespace recording
