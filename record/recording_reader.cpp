/*
 * Turns the bytes of a recording back into its header and events. Next takes each event either
 * from the file or, while a repeat is running, from the history of encoded events, and both ways
 * go through Decode. Each decoded event then passes through Remember, which moves the coding state
 * and the history together, because later events are differences from the state and repeats reach
 * into the history. Start must succeed before any event is decoded, and Next calls it if the
 * caller has not. Errors end the reading: the position jumps to the end of the bytes, so nothing
 * is decoded from the middle of a damaged record.
 */
#include "record/recording_reader.h"

#include <cstring>

#include "record/byte_coding.h"
#include "record/recording_format.h"

namespace recording {

namespace {

using Status = RecordingReader::Status;

// A bad value inside a field: the bytes were all there but say nothing
// this format knows. Distinct from running out of bytes.
enum class Read { Ok, Short, Bad };

// Reads a type byte and its payload. Short and Bad stay apart so that the caller can report a
// cut-off recording differently from a damaged one. On either, `value` may be half filled.
Read ReadValue(ByteCursor& in, Value& value, bool inTable) {
    unsigned char tag = 0;
    if (!in.Byte(tag)) {
        return Read::Short;
    }
    switch (static_cast<ValueTag>(tag)) {
    case ValueTag::Nil:
        value = Value::Nil();
        return Read::Ok;
    case ValueTag::False:
        value = Value::Boolean(false);
        return Read::Ok;
    case ValueTag::True:
        value = Value::Boolean(true);
        return Read::Ok;
    case ValueTag::Number:
        value.type = Value::Type::Number;
        return in.Double(value.number) ? Read::Ok : Read::Short;
    case ValueTag::String:
        value.type = Value::Type::String;
        return in.Text(value.text, kLongestText) ? Read::Ok : Read::Short;
    case ValueTag::Table: {
        // Refusing a table within a table keeps the recursion one level deep, whatever the bytes
        // hold.
        if (inTable) {
            return Read::Bad;
        }
        std::uint64_t count = 0;
        if (!in.Varint(count)) {
            return Read::Short;
        }
        // Checked before the resize, so that a damaged count cannot ask for a huge allocation.
        if (count > kMostValues) {
            return Read::Bad;
        }
        value.type = Value::Type::Table;
        value.fields.resize(static_cast<std::size_t>(count));
        for (auto& field : value.fields) {
            if (!in.Text(field.first, kLongestText)) {
                return Read::Short;
            }
            const Read read = ReadValue(in, field.second, true);
            if (read != Read::Ok) {
                return read;
            }
        }
        return Read::Ok;
    }
    }
    // A type byte past Table matches no case above and ends here.
    return Read::Bad;
}

// A varint cut to the field's width, as the writer widened it.
template <typename Field>
bool Narrow(ByteCursor& in, Field& out) {
    std::uint64_t v = 0;
    if (!in.Varint(v)) {
        return false;
    }
    out = static_cast<Field>(v);
    return true;
}

bool Word16(ByteCursor& in, WORD& out) {
    return Narrow(in, out);
}

bool Word32(ByteCursor& in, DWORD& out) {
    return Narrow(in, out);
}

// Reads a signed difference and adds it to `base`: from 40, a difference of -3 gives 37. The sum
// is unsigned because a damaged difference may be of any size, and signed overflow is undefined.
// With base 0 the number read is the value itself.
bool Short16(ByteCursor& in, SHORT& out, std::int64_t base) {
    std::int64_t v = 0;
    if (!in.Signed(v)) {
        return false;
    }
    out = static_cast<SHORT>(static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v));
    return true;
}

// Reads the fields in the order PutRecord writes them. `mouseX` and `mouseY` carry the position
// from one record of a poll to the next; false means that a field could not be read.
bool ReadRecord(ByteCursor& in, INPUT_RECORD& record, std::int32_t& mouseX, std::int32_t& mouseY) {
    // Leaves zeros in the union members and padding that no field below fills.
    std::memset(&record, 0, sizeof record);
    std::uint64_t type = 0;
    if (!in.Varint(type)) {
        return false;
    }
    record.EventType = static_cast<WORD>(type);
    switch (record.EventType) {
    case KEY_EVENT: {
        KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        // The key state and the character are read into plain DWORD and WORD variables, as the
        // helpers take references to those types, and then converted to the types of the record.
        DWORD down = 0;
        WORD unicode = 0;
        const bool ok = Word32(in, down) && Word16(in, key.wRepeatCount) && Word16(in, key.wVirtualKeyCode) &&
                        Word16(in, key.wVirtualScanCode) && Word16(in, unicode) &&
                        Word32(in, key.dwControlKeyState);
        key.bKeyDown = static_cast<BOOL>(down);
        key.uChar.UnicodeChar = static_cast<WCHAR>(unicode);
        return ok;
    }
    case MOUSE_EVENT: {
        MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        if (!Short16(in, mouse.dwMousePosition.X, mouseX) || !Short16(in, mouse.dwMousePosition.Y, mouseY)) {
            return false;
        }
        // The next mouse record, even in the same poll, is a difference from this position.
        mouseX = mouse.dwMousePosition.X;
        mouseY = mouse.dwMousePosition.Y;
        return Word32(in, mouse.dwButtonState) && Word32(in, mouse.dwControlKeyState) &&
               Word32(in, mouse.dwEventFlags);
    }
    case WINDOW_BUFFER_SIZE_EVENT:
        return Short16(in, record.Event.WindowBufferSizeEvent.dwSize.X, 0) &&
               Short16(in, record.Event.WindowBufferSizeEvent.dwSize.Y, 0);
    case MENU_EVENT: {
        DWORD id = 0;
        const bool ok = Word32(in, id);
        record.Event.MenuEvent.dwCommandId = id;
        return ok;
    }
    case FOCUS_EVENT: {
        DWORD focus = 0;
        const bool ok = Word32(in, focus);
        record.Event.FocusEvent.bSetFocus = static_cast<BOOL>(focus);
        return ok;
    }
    // For any other type the writer puts down nothing after the type, so nothing more may be read.
    default:
        return true;
    }
}

}  // namespace

// The bytes are not copied, so they must outlive the reader. The state made from an empty Header
// only holds the place until Start puts in the one with the recording's divisors. `at` and `end`
// are set from `begin`, which works because `begin` is declared first.
RecordingReader::RecordingReader(const void* bytes, std::size_t size)
    : begin(static_cast<const unsigned char*>(bytes)), at(begin), end(begin + size), state(Header()) {}

// Notes the problem with its place and stops the reading: with `at` at the end and no copies left
// to give, a started reader answers End from then on. Offset() then gives the full size, not the
// place of the error.
Status RecordingReader::Fail(Status status, const std::string& what, const unsigned char* where) {
    problem = what + " at byte " + std::to_string(where - begin);
    at = end;
    remaining = 0;
    return status;
}

// Checks the magic, the header's tag and the version before anything else, and fills `out` only on
// success. Call it once, before the first Next: a second call would look for the magic where the
// first event stands.
Status RecordingReader::Start(Header& out) {
    if (static_cast<std::size_t>(end - at) < sizeof kMagic ||
        std::memcmp(at, kMagic, sizeof kMagic) != 0) {
        // A file cut off inside its magic is a recording that holds nothing.
        const std::size_t have = static_cast<std::size_t>(end - at);
        // Three bytes that match the start of the magic count as cut off, three others as no
        // recording. Empty input matches trivially and counts as cut off too.
        if (have < sizeof kMagic && std::memcmp(at, kMagic, have) == 0) {
            return Fail(Status::Truncated, "the recording ends before its header", end);
        }
        problem = "this is not a gridhost recording";
        at = end;
        return Status::Corrupt;
    }
    ByteCursor in{at + sizeof kMagic, end};
    unsigned char tag = 0;
    if (!in.Byte(tag)) {
        return Fail(Status::Truncated, "the recording ends before its header", end);
    }
    if (tag != kHeader) {
        return Fail(Status::Corrupt, "the header is missing", in.at - 1);
    }
    Header h;
    if (!in.Varint(h.version)) {
        return Fail(Status::Truncated, "the recording ends inside its header", end);
    }
    if (h.version == 0) {
        return Fail(Status::Corrupt, "the format version is 0", in.at);
    }
    // Tested before the remaining fields are read, since another format may lay them out
    // differently.
    if (h.version > kFormatVersion) {
        problem = "the recording is of format " + std::to_string(h.version) + ", made by a newer gridhost; this one reads format " +
                  std::to_string(kFormatVersion);
        at = end;
        return Status::Unsupported;
    }
    std::uint64_t flags = 0;
    if (!in.Text(h.program, 1024) || !in.Text(h.platform, 1024) || !in.Text(h.game, 4096) || !in.Varint(flags) ||
        !in.Varint(h.randomDivisor) || !in.Varint(h.clockDivisor) || !in.Varint(h.timeDivisor)) {
        // Running out of bytes means a cut-off recording; any other failure to read a field means
        // a damaged one.
        return Fail(in.ranOut ? Status::Truncated : Status::Corrupt, "the header is damaged", in.at);
    }
    // Only bit 0 is looked at; other flags are ignored.
    h.trace = (flags & 1) != 0;
    at = in.at;
    header = h;
    // The divisors are known only now, and the state needs them before the first scaled number is
    // decoded.
    state = CodingState(h);
    started = true;
    out = h;
    return Status::Event;
}

// Call it once for each event, after Decode: the event has to be decoded in the state before it.
// The writer moves its own state and history over the same events, repeated ones included, which
// keeps both ends in step.
void RecordingReader::Remember(const Event& event, const std::string& encoded) {
    state.After(event);
    history.Push(encoded);
}

// Gives one event per call. The loop goes round a second time only after a repeat record, which
// yields no event itself but sets up the copies; its count is at least 1, so the next round
// returns.
Status RecordingReader::Next(Event& event) {
    if (!started) {
        Header ignored;
        const Status status = Start(ignored);
        if (status != Status::Event) {
            return status;
        }
    }
    for (;;) {
        if (remaining > 0) {
            --remaining;
            // The period stays fixed while each copy joins the history, so this moves on by one
            // event each time: after A, B with period 2 it gives A, B, A and so on. The string is
            // copied because at a period of 64 its slot is the one the next Push overwrites.
            copy = history.Back(period);
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(copy.data());
            ByteCursor in{bytes, bytes + copy.size()};
            // Decoded again in the present state, not copied as an event: a repeated mouse step of
            // +1 moves the pointer one cell further each time. A problem is reported at the repeat
            // record, as the copy has no place of its own in the file.
            const Status status = Decode(in, event, repeatAt);
            if (status != Status::Event) {
                return status;
            }
            Remember(event, copy);
            return Status::Event;
        }
        // Ending between two events is a normal end, whether or not an End event came before.
        if (at == end) {
            return Status::End;
        }
        const unsigned char* start = at;
        if (*at == kRepeat) {
            ByteCursor in{at + 1, end};
            std::uint64_t back = 0;
            std::uint64_t count = 0;
            if (!in.Varint(back) || !in.Varint(count)) {
                return Fail(Status::Truncated, "the recording ends inside a repeat", start);
            }
            // The distance must lie within the events kept so far, or Back would return an empty
            // or unrelated slot. The count may be larger than the distance, as copies can be
            // copied again.
            if (back == 0 || back > history.Size() || count == 0 || count > kLongestRepeat) {
                return Fail(Status::Corrupt, "a repeat reaches where nothing is", start);
            }
            // The position passes the whole repeat at once, so Offset() already counts it while
            // its copies are still being given.
            at = in.at;
            repeatAt = start;
            period = back;
            remaining = count;
            continue;
        }
        ByteCursor in{at, end};
        const Status status = Decode(in, event, start);
        if (status != Status::Event) {
            return status;
        }
        // Moves only after a whole event was decoded. The exact bytes, tag included, go into the
        // history for later repeats.
        at = in.at;
        copy.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(in.at - start));
        Remember(event, copy);
        return Status::Event;
    }
}

// Fills `event` from one encoded event without changing the coding state; Next does that
// afterwards through Remember. `start` serves only to say where a problem lies.
Status RecordingReader::Decode(ByteCursor& in, Event& event, const unsigned char* start) {
    // Clears what an earlier event left, since the branches below set only the fields of their own
    // type.
    event = Event();
    unsigned char tag = 0;
    // The result needs no check: Next comes here only with bytes left, and the strings in the
    // history hold at least a tag.
    in.Byte(tag);
    auto cut = [&](const char* what) {
        return Fail(Status::Truncated, std::string("the recording ends inside ") + what, start);
    };
    if (tag == kStep) {
        event.type = Event::Type::Pass;
        event.pass = PassKind::Step;
    } else if (tag >= kDraw && tag < kStepAndDraw + kShortDelays) {
        event.type = Event::Type::Pass;
        const bool draw = tag < kDraw + kShortDelays;
        event.pass = draw ? PassKind::Draw : PassKind::StepAndDraw;
        event.delayMs = tag - (draw ? kDraw : kStepAndDraw);
    } else if (tag == kLongDraw || tag == kLongStepAndDraw) {
        event.type = Event::Type::Pass;
        event.pass = tag == kLongDraw ? PassKind::Draw : PassKind::StepAndDraw;
        if (!in.Varint(event.delayMs)) {
            return cut("a pass");
        }
    } else if ((tag & 0xF0) == kSameValue || (tag & 0xF0) == kScaledNumber || (tag & 0xF0) == kRawNumber) {
        // Four bits give 0 to 15, which fits the state's arrays of 16.
        const unsigned kind = tag & 0x0F;
        if (!KnownKind(kind)) {
            return Fail(Status::Corrupt, "a value of no known kind", start);
        }
        event.type = Event::Type::Value;
        event.kind = static_cast<ValueKind>(kind);
        if ((tag & 0xF0) == kSameValue) {
            // Without an earlier value of this kind there is nothing to give back.
            if (!state.haveLast[kind]) {
                return Fail(Status::Corrupt, "a value repeats one never given", start);
            }
            event.values = state.last[kind];
        } else if ((tag & 0xF0) == kScaledNumber) {
            std::int64_t difference = 0;
            if (!in.Signed(difference)) {
                return cut("a value");
            }
            // Added as unsigned numbers so that it wraps just as the writer's subtraction did.
            // With a previous n of 100, a difference of 5 and a divisor of 1000, n is 105 and the
            // value 0.105.
            const std::int64_t n = static_cast<std::int64_t>(static_cast<std::uint64_t>(state.scaled[kind]) +
                                                             static_cast<std::uint64_t>(difference));
            const std::uint64_t divisor = state.Divisor(event.kind);
            // The header may hold a divisor of 0, and dividing by it would give an infinity or a
            // NaN.
            if (divisor == 0) {
                return Fail(Status::Corrupt, "a scaled value of a kind without a divisor", start);
            }
            event.values.push_back(Value::Number(static_cast<double>(n) / static_cast<double>(divisor)));
        } else {
            double number = 0.0;
            if (!in.Double(number)) {
                return cut("a value");
            }
            event.values.push_back(Value::Number(number));
        }
    } else {
        switch (tag) {
        case kInput: {
            event.type = Event::Type::Input;
            std::uint64_t count = 0;
            if (!in.Varint(count)) {
                return cut("the input of a poll");
            }
            if (count == 0 || count > kMostRecords) {
                return Fail(Status::Corrupt, "a poll of " + std::to_string(count) + " records", start);
            }
            // Works on copies, as the state itself moves only once the whole poll has been read.
            std::int32_t mouseX = state.mouseX;
            std::int32_t mouseY = state.mouseY;
            for (std::uint64_t i = 0; i < count; ++i) {
                INPUT_RECORD record;
                if (!ReadRecord(in, record, mouseX, mouseY)) {
                    return cut("the input of a poll");
                }
                // The list grows only as records are really read, so a false count in a short file
                // reserves nothing ahead.
                event.records.push_back(record);
            }
            break;
        }
        case kValue: {
            unsigned char kind = 0;
            std::uint64_t count = 0;
            if (!in.Byte(kind) || !in.Varint(count)) {
                return cut("a value");
            }
            // The kind is a whole byte here, up to 255, so it is checked before it becomes a
            // ValueKind. Too many values are refused under the same message.
            if (!KnownKind(kind) || count > kMostValues) {
                return Fail(Status::Corrupt, "a value of no known kind", start);
            }
            event.type = Event::Type::Value;
            event.kind = static_cast<ValueKind>(kind);
            event.values.resize(static_cast<std::size_t>(count));
            for (Value& value : event.values) {
                const Read read = ReadValue(in, value, false);
                // Running out of bytes is a cut-off recording, an unknown type byte or a nested
                // table a damaged one.
                if (read == Read::Short) {
                    return cut("a value");
                }
                if (read == Read::Bad) {
                    return Fail(Status::Corrupt, "a value of no known type", start);
                }
            }
            break;
        }
        case kPicture: {
            std::uint64_t digest = 0;
            if (!in.Word(digest, 4)) {
                return cut("a picture's digest");
            }
            event.type = Event::Type::Picture;
            event.picture = static_cast<std::uint32_t>(digest);
            break;
        }
        case kFile: {
            event.type = Event::Type::File;
            unsigned char present = 0;
            if (!in.Text(event.file.path, kLongestText) || !in.Byte(present)) {
                return cut("a file's digest");
            }
            if (present > 1) {
                return Fail(Status::Corrupt, "a file neither there nor missing", start);
            }
            event.file.present = present == 1;
            // A file that could not be opened has neither size nor digest in the bytes; both stay
            // 0.
            if (event.file.present && (!in.Varint(event.file.size) || !in.Word(event.file.digest, 8))) {
                return cut("a file's digest");
            }
            break;
        }
        case kBox:
            event.type = Event::Type::Box;
            if (!in.Text(event.caption, kLongestText) || !in.Text(event.text, kLongestText)) {
                return cut("a message box");
            }
            break;
        case kEnd: {
            // Signed, so that a negative exit status comes back as it was.
            std::int64_t status = 0;
            if (!in.Signed(status)) {
                return cut("the end");
            }
            event.type = Event::Type::End;
            event.status = static_cast<int>(status);
            break;
        }
        // A repeat's tag would end here as well, but Next takes those out before decoding.
        default:
            return Fail(Status::Corrupt, "an unknown record", start);
        }
    }
    return Status::Event;
}

}  // namespace recording
