/*
 * Carries what earlier events leave behind for coding the next one: the last mouse cell and, per
 * value kind, the last values and last scaled whole number. The header's divisors are set first,
 * then After takes in the events in order. Scaled turns a number into a whole one where nothing is
 * lost by it.
 */
#include "record/coding_state.h"

#include <cmath>
#include <cstring>

namespace recording {

CodingState::CodingState(const Header& header) {
    // With divisor 1, kinds without one in the header still scale when their values are whole.
    for (std::uint64_t& divisor : divisors) {
        divisor = 1;
    }
    divisors[static_cast<int>(ValueKind::OsClock)] = header.clockDivisor;
    divisors[static_cast<int>(ValueKind::RandomFraction)] = header.randomDivisor;
    divisors[static_cast<int>(ValueKind::GetTime)] = header.timeDivisor;
}

std::uint64_t CodingState::Divisor(ValueKind kind) const {
    return divisors[static_cast<int>(kind) & (kValueKinds - 1)];
}

// Succeeds only if n / divisor restores value bit for bit, and otherwise leaves n alone. With
// divisor 1000, 0.25 gives 250, but 0.0001 rounds to 0 and is refused.
bool CodingState::Scaled(ValueKind kind, double value, std::int64_t& n) const {
    const std::uint64_t divisor = Divisor(kind);
    if (divisor == 0 || divisor > (std::uint64_t{1} << 53) || !std::isfinite(value)) {
        return false;
    }
    const double d = static_cast<double>(divisor);
    const double s = value * d;
    // Beyond 2^53 not every whole number is a double.
    if (!(std::fabs(s) < 9007199254740992.0)) {
        return false;
    }
    const std::int64_t whole = std::llround(s);
    const double back = static_cast<double>(whole) / d;
    // Comparing bytes also refuses -0.0, which would come back as +0.0.
    if (std::memcmp(&back, &value, sizeof back) != 0) {
        return false;
    }
    n = whole;
    return true;
}

void CodingState::After(const Event& event) {
    if (event.type == Event::Type::Input) {
        for (const INPUT_RECORD& record : event.records) {
            if (record.EventType == MOUSE_EVENT) {
                mouseX = record.Event.MouseEvent.dwMousePosition.X;
                mouseY = record.Event.MouseEvent.dwMousePosition.Y;
            }
        }
    } else if (event.type == Event::Type::Value) {
        const int k = static_cast<int>(event.kind) & (kValueKinds - 1);
        haveLast[k] = true;
        last[k] = event.values;
        std::int64_t n = 0;
        // A value that does not scale leaves the older scaled number in place, though last has
        // moved on.
        if (event.values.size() == 1 && event.values[0].type == Value::Type::Number &&
            Scaled(event.kind, event.values[0].number, n)) {
            scaled[k] = n;
        }
    }
}

// Compares only the fields that belong to the event's type; the others may differ.
bool SameEvent(const Event& a, const Event& b) {
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    case Event::Type::Pass:
        return a.pass == b.pass && a.delayMs == b.delayMs;
    case Event::Type::Input:
        return SameRecords(a.records, b.records);
    case Event::Type::Value:
        return a.kind == b.kind && SameValues(a.values, b.values);
    case Event::Type::Picture:
        return a.picture == b.picture;
    case Event::Type::File:
        return a.file.path == b.file.path && a.file.present == b.file.present && a.file.size == b.file.size &&
               a.file.digest == b.file.digest;
    case Event::Type::Box:
        return a.caption == b.caption && a.text == b.text;
    case Event::Type::End:
        return a.status == b.status;
    }
    return false;
}

// Takes the known kinds to be one unbroken range, so raw numbers can be tested before a cast.
bool KnownKind(unsigned kind) {
    return kind >= static_cast<unsigned>(ValueKind::OsTime) && kind <= static_cast<unsigned>(ValueKind::OsGetenv);
}

}  // namespace recording
