/*
 * Compares the parts of events by content and computes the digests that stand for pictures and
 * files. The comparisons go member by member, so bytes that carry no content, such as padding or
 * unused union members, cannot make two equal things differ. The writer uses SameValues to decide
 * whether a call returned just what the last one of its kind did. None of these functions keeps
 * state between calls.
 */
#include "record/recording_events.h"

#include <cstring>

namespace recording {

namespace {

// Sizes are compared first, so b[i] stays in range; two empty lists are the same.
template <typename T, typename Same>
bool SameEach(const std::vector<T>& a, const std::vector<T>& b, Same same) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SameValue(const Value& a, const Value& b) {
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    case Value::Type::Number:
        // With == a NaN would differ from itself and -0 would pass for 0, and the one-byte "same
        // value" form would then give back the wrong bits.
        return std::memcmp(&a.number, &b.number, sizeof a.number) == 0;
    case Value::Type::String:
        return a.text == b.text;
    case Value::Type::Table:
        if (a.fields.size() != b.fields.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.fields.size(); ++i) {
            // Order counts: the same keys and values in another order make a different table.
            if (a.fields[i].first != b.fields[i].first || !SameValue(a.fields[i].second, b.fields[i].second)) {
                return false;
            }
        }
        return true;
    // Nil, False and True have no payload, so equal types settle it.
    default:
        return true;
    }
}

bool SameValues(const std::vector<Value>& a, const std::vector<Value>& b) {
    return SameEach(a, b, SameValue);
}

namespace {

bool SameRecord(const INPUT_RECORD& a, const INPUT_RECORD& b) {
    if (a.EventType != b.EventType) {
        return false;
    }
    switch (a.EventType) {
    case KEY_EVENT: {
        const KEY_EVENT_RECORD& x = a.Event.KeyEvent;
        const KEY_EVENT_RECORD& y = b.Event.KeyEvent;
        return x.bKeyDown == y.bKeyDown && x.wRepeatCount == y.wRepeatCount &&
               x.wVirtualKeyCode == y.wVirtualKeyCode && x.wVirtualScanCode == y.wVirtualScanCode &&
               x.uChar.UnicodeChar == y.uChar.UnicodeChar && x.dwControlKeyState == y.dwControlKeyState;
    }
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD& x = a.Event.MouseEvent;
        const MOUSE_EVENT_RECORD& y = b.Event.MouseEvent;
        return x.dwMousePosition.X == y.dwMousePosition.X && x.dwMousePosition.Y == y.dwMousePosition.Y &&
               x.dwButtonState == y.dwButtonState && x.dwControlKeyState == y.dwControlKeyState &&
               x.dwEventFlags == y.dwEventFlags;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
        return a.Event.WindowBufferSizeEvent.dwSize.X == b.Event.WindowBufferSizeEvent.dwSize.X &&
               a.Event.WindowBufferSizeEvent.dwSize.Y == b.Event.WindowBufferSizeEvent.dwSize.Y;
    case MENU_EVENT:
        return a.Event.MenuEvent.dwCommandId == b.Event.MenuEvent.dwCommandId;
    case FOCUS_EVENT:
        return a.Event.FocusEvent.bSetFocus == b.Event.FocusEvent.bSetFocus;
    // A record of another type is written as its type alone, so the type is all there is to
    // compare.
    default:
        return true;
    }
}

}  // namespace

bool SameRecords(const std::vector<INPUT_RECORD>& a, const std::vector<INPUT_RECORD>& b) {
    return SameEach(a, b, SameRecord);
}

std::uint32_t PictureDigest(const CHAR_INFO* cells, std::size_t count) {
    auto word = [cells](std::size_t i) {
        return std::uint64_t{static_cast<std::uint16_t>(cells[i].Char.UnicodeChar)} |
               (std::uint64_t{cells[i].Attributes} << 16);
    };
    std::uint64_t digest = kBytesDigestStart;
    // With an odd count the last cell goes in alone with a zero upper half: 3 cells take two
    // rounds, cells 0 and 1, then cell 2.
    for (std::size_t i = 0; i < count; i += 2) {
        digest ^= word(i) | (i + 1 < count ? word(i + 1) << 32 : 0);
        digest *= 1099511628211ull;
    }
    // A multiplication carries only upwards, so without this fold the second cell of each pair
    // would never reach the low 32 bits that are kept.
    return static_cast<std::uint32_t>(digest ^ (digest >> 32));
}

// For a file read in pieces, pass each result as the next call's digest; a size of 0 returns it
// unchanged.
std::uint64_t BytesDigest(const void* bytes, std::size_t size, std::uint64_t digest) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        digest ^= p[i];
        digest *= 1099511628211ull;
    }
    return digest;
}

}  // namespace recording
