/*
 * Turns events into the bytes of a recording, folding runs of repeated events into short repeat
 * records. Add encodes each event against the coding state, moves the state past it and compares
 * the bytes with the latest events. While they keep matching at some fixed distance, the events
 * are only counted; EndRepeat writes the run out when it breaks or grows too long. The history
 * takes in every event, held or written, because the reader's history does the same.
 */
#include "record/recording_writer.h"

#include <algorithm>

#include "record/byte_coding.h"
#include "record/recording_format.h"

namespace recording {

namespace {

// Writes a type byte and its payload, the layout ReadValue expects.
void PutValue(std::string& out, const Value& value) {
    switch (value.type) {
    case Value::Type::Nil:
        out.push_back(static_cast<char>(ValueTag::Nil));
        break;
    case Value::Type::False:
        out.push_back(static_cast<char>(ValueTag::False));
        break;
    case Value::Type::True:
        out.push_back(static_cast<char>(ValueTag::True));
        break;
    case Value::Type::Number:
        out.push_back(static_cast<char>(ValueTag::Number));
        PutDouble(out, value.number);
        break;
    case Value::Type::String:
        out.push_back(static_cast<char>(ValueTag::String));
        PutText(out, value.text);
        break;
    case Value::Type::Table:
        out.push_back(static_cast<char>(ValueTag::Table));
        PutVarint(out, value.fields.size());
        for (const auto& field : value.fields) {
            PutText(out, field.first);
            // A table's fields hold no tables: a nested one is written as nil.
            if (field.second.type == Value::Type::Table) {
                out.push_back(static_cast<char>(ValueTag::Nil));
            } else {
                PutValue(out, field.second);
            }
        }
        break;
    }
}

// Field order and widths must match ReadRecord. The mouse position is passed by reference, so that
// each mouse record is a difference from the one before it in the same poll.
void PutRecord(std::string& out, const INPUT_RECORD& record, std::int32_t& mouseX, std::int32_t& mouseY) {
    PutVarint(out, record.EventType);
    switch (record.EventType) {
    case KEY_EVENT: {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        // Widened through 32 bits, so that a negative BOOL does not spread over 64: -1 is written
        // as 4294967295, and the reader's cast turns it back into -1.
        PutVarint(out, static_cast<std::uint32_t>(key.bKeyDown));
        PutVarint(out, key.wRepeatCount);
        PutVarint(out, key.wVirtualKeyCode);
        PutVarint(out, key.wVirtualScanCode);
        PutVarint(out, static_cast<std::uint16_t>(key.uChar.UnicodeChar));
        PutVarint(out, key.dwControlKeyState);
        break;
    }
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        // Subtracted in 64 bits, where two coordinates cannot overflow: going from column 10 to 12
        // writes 2.
        PutSigned(out, std::int64_t{mouse.dwMousePosition.X} - mouseX);
        PutSigned(out, std::int64_t{mouse.dwMousePosition.Y} - mouseY);
        mouseX = mouse.dwMousePosition.X;
        mouseY = mouse.dwMousePosition.Y;
        PutVarint(out, mouse.dwButtonState);
        PutVarint(out, mouse.dwControlKeyState);
        PutVarint(out, mouse.dwEventFlags);
        break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
        PutSigned(out, record.Event.WindowBufferSizeEvent.dwSize.X);
        PutSigned(out, record.Event.WindowBufferSizeEvent.dwSize.Y);
        break;
    case MENU_EVENT:
        PutVarint(out, record.Event.MenuEvent.dwCommandId);
        break;
    case FOCUS_EVENT:
        PutVarint(out, static_cast<std::uint32_t>(record.Event.FocusEvent.bSetFocus));
        break;
    default:
        break;  // no other kind carries anything the Console reads
    }
}

}  // namespace

// Only reads the state, so the caller must move it past the event afterwards. The result is never
// empty, as each type starts with a tag byte.
std::string EncodeEvent(const Event& event, const CodingState& state) {
    std::string out;
    switch (event.type) {
    case Event::Type::Pass:
        if (event.pass == PassKind::Step) {
            out.push_back(static_cast<char>(kStep));
        } else if (event.delayMs < kShortDelays) {
            const unsigned char base = event.pass == PassKind::Draw ? kDraw : kStepAndDraw;
            // The delay is at most 47 here, so a draw ends at 0x3F and a step and draw at 0x6F,
            // each just below the next group of tags.
            out.push_back(static_cast<char>(base + event.delayMs));
        } else {
            out.push_back(static_cast<char>(event.pass == PassKind::Draw ? kLongDraw : kLongStepAndDraw));
            PutVarint(out, event.delayMs);
        }
        break;
    case Event::Type::Input: {
        out.push_back(static_cast<char>(kInput));
        PutVarint(out, event.records.size());
        std::int32_t mouseX = state.mouseX;
        std::int32_t mouseY = state.mouseY;
        for (const INPUT_RECORD& record : event.records) {
            PutRecord(out, record, mouseX, mouseY);
        }
        break;
    }
    case Event::Type::Value: {
        // The mask keeps the index within the state's 16 kinds.
        const unsigned kind = static_cast<unsigned>(event.kind) & (kValueKinds - 1);
        std::int64_t n = 0;
        // The forms are tried from the shortest. This one is a single byte and serves any list of
        // values, tables and empty lists included.
        if (state.haveLast[kind] && SameValues(state.last[kind], event.values)) {
            out.push_back(static_cast<char>(kSameValue | kind));
        } else if (event.values.size() == 1 && event.values[0].type == Value::Type::Number &&
                   state.Scaled(event.kind, event.values[0].number, n)) {
            // Chosen only when n over the divisor gives exactly this number. With 500 as the last
            // n, 512 is written as a difference of 12.
            out.push_back(static_cast<char>(kScaledNumber | kind));
            // Wraps past the int64 range as the reader's addition does.
            PutSigned(out, static_cast<std::int64_t>(static_cast<std::uint64_t>(n) -
                                                     static_cast<std::uint64_t>(state.scaled[kind])));
        } else if (event.values.size() == 1 && event.values[0].type == Value::Type::Number) {
            // A number that is no exact multiple keeps all its 8 bytes instead of being rounded.
            out.push_back(static_cast<char>(kRawNumber | kind));
            PutDouble(out, event.values[0].number);
        } else {
            // What remains is a value that is not a number, or a list of none or several.
            out.push_back(static_cast<char>(kValue));
            out.push_back(static_cast<char>(kind));
            PutVarint(out, event.values.size());
            for (const Value& value : event.values) {
                PutValue(out, value);
            }
        }
        break;
    }
    case Event::Type::Picture:
        out.push_back(static_cast<char>(kPicture));
        PutWord(out, event.picture, 4);
        break;
    case Event::Type::File:
        out.push_back(static_cast<char>(kFile));
        PutText(out, event.file.path);
        out.push_back(event.file.present ? 1 : 0);
        if (event.file.present) {
            PutVarint(out, event.file.size);
            PutWord(out, event.file.digest, 8);
        }
        break;
    case Event::Type::Box:
        out.push_back(static_cast<char>(kBox));
        PutText(out, event.caption);
        PutText(out, event.text);
        break;
    case Event::Type::End:
        out.push_back(static_cast<char>(kEnd));
        PutSigned(out, event.status);
        break;
    }
    return out;
}

// The magic and header go out at once, in the order in which Start reads them. The state takes the
// same divisors the reader will find there.
RecordingWriter::RecordingWriter(const Header& header) : state(header) {
    bytes.assign(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
    bytes.push_back(static_cast<char>(kHeader));
    PutVarint(bytes, header.version);
    PutText(bytes, header.program);
    PutText(bytes, header.platform);
    PutText(bytes, header.game);
    PutVarint(bytes, header.trace ? 1 : 0);
    PutVarint(bytes, header.randomDivisor);
    PutVarint(bytes, header.clockDivisor);
    PutVarint(bytes, header.timeDivisor);
}

// Bit back - 1 is set where the event that many places back has the same bytes: after A, B, A a
// new B gives binary 10. The window holds 64 events, so the shift stays within 63. Bytes are
// compared, not contents, so a mouse moving by equal steps matches too.
std::uint64_t RecordingWriter::PeriodsMatching(const std::string& encoded) const {
    std::uint64_t matching = 0;
    for (std::size_t back = 1; back <= history.Size(); ++back) {
        if (history.Back(back) == encoded) {
            matching |= std::uint64_t{1} << (back - 1);
        }
    }
    return matching;
}

// Writes out the run being held, if there is one, and forgets it. Call it before the event that
// broke the run enters the history.
void RecordingWriter::EndRepeat() {
    if (held == 0) {
        return;
    }
    std::uint64_t period = 1;
    // Takes the smallest distance that fitted the whole run. `periods` is never 0 while events are
    // held, so the search ends.
    while ((periods & (std::uint64_t{1} << (period - 1))) == 0) {
        ++period;
    }
    std::string repeat(1, static_cast<char>(kRepeat));
    PutVarint(repeat, period);
    PutVarint(repeat, held);
    // A short run may cost less written out (two one-byte passes); the
    // held events end the history.
    if (held <= history.Size()) {
        std::string literal;
        // From the oldest held event to the newest, the order in which they happened. This works
        // only while the whole run still lies within the window.
        for (std::size_t back = held; back >= 1; --back) {
            literal += history.Back(back);
        }
        // A tie goes to the events themselves: three one-byte passes take 3 bytes, as many as the
        // shortest repeat.
        if (literal.size() <= repeat.size()) {
            repeat = literal;
        }
    }
    bytes += repeat;
    held = 0;
    periods = 0;
}

// The event is encoded before the state moves, as it is a difference from what came before, and
// compared before it joins the history, or it would match itself.
void RecordingWriter::Add(const Event& event) {
    // The reader refuses a longer repeat, so the run is closed here and the event may open a new
    // one.
    if (held >= kLongestRepeat) {
        EndRepeat();
    }
    encoded = EncodeEvent(event, state);
    state.After(event);
    // The end is always written as itself.
    const std::uint64_t matching = event.type == Event::Type::End ? 0 : PeriodsMatching(encoded);
    if (held > 0) {
        // A distance survives only if it fits this event as well. After A, A, B a new A fits
        // distances 2 and 3; a second A fits 1, 3 and 4, which leaves 3.
        const std::uint64_t still = periods & matching;
        if (still != 0) {
            periods = still;
            ++held;
            history.Push(encoded);
            return;
        }
        // The run has to reach the bytes before this event does. The history is untouched, so
        // `matching` still holds and may begin the next run.
        EndRepeat();
    }
    if (matching != 0) {
        // Nothing is written yet: a held event exists only in the count and the history until
        // EndRepeat. An End event matches nothing, so adding it also writes out whatever is held.
        periods = matching;
        held = 1;
    } else {
        bytes += encoded;
    }
    history.Push(encoded);
}

}  // namespace recording
