// The recording's bytes: what the writer writes the reader gives back, a
// recording cut off anywhere still reads up to the cut, damaged bytes are
// named as such, and an idle game costs bytes a minute.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "record/recording_format.h"
#include "record/recording_reader.h"
#include "record/recording_writer.h"
#include "tests/support/input_records.h"

namespace {

using recording::Event;
using recording::Header;
using recording::PassKind;
using recording::RecordingReader;
using recording::RecordingWriter;
using recording::Value;
using recording::ValueKind;

// The divisors are what the fractions below are measured in: 1234567.0 / 2147483647.0 is a whole
// number of random steps, and a clock of 0.25 is 250000 of its 1000000 parts.
Header TestHeader() {
    Header header;
    header.program = "0.1.0";
    header.platform = "posix";
    header.game = "life";
    header.trace = true;
    header.randomDivisor = 2147483647;
    header.clockDivisor = 1000000;
    header.timeDivisor = 1000000000;
    return header;
}

// The delay is the milliseconds since the draw before; a pass that only steps carries 0.
Event Pass(PassKind kind, std::uint64_t delayMs) {
    Event e;
    e.type = Event::Type::Pass;
    e.pass = kind;
    e.delayMs = delayMs;
    return e;
}

Event Input(std::vector<INPUT_RECORD> records) {
    Event e;
    e.type = Event::Type::Input;
    e.records = std::move(records);
    return e;
}

// The list may be empty, for a call that gave nothing back, which is not the same as a list
// holding one nil.
Event ValueEvent(ValueKind kind, std::vector<Value> values) {
    Event e;
    e.type = Event::Type::Value;
    e.kind = kind;
    e.values = std::move(values);
    return e;
}

Event Number(ValueKind kind, double n) {
    return ValueEvent(kind, {Value::Number(n)});
}

Event Picture(std::uint32_t digest) {
    Event e;
    e.type = Event::Type::Picture;
    e.picture = digest;
    return e;
}

Event File(const std::string& path, bool present, std::uint64_t size, std::uint64_t digest) {
    Event e;
    e.type = Event::Type::File;
    e.file.path = path;
    e.file.present = present;
    e.file.size = size;
    e.file.digest = digest;
    return e;
}

Event Box(const std::string& caption, const std::string& text) {
    Event e;
    e.type = Event::Type::Box;
    e.caption = caption;
    e.text = text;
    return e;
}

Event End(int status) {
    Event e;
    e.type = Event::Type::End;
    e.status = status;
    return e;
}

// The writer holds back a repeat that is still going on, so EndRepeat has to come before Bytes or
// the last events could be missing from them.
std::string Write(const Header& header, const std::vector<Event>& events) {
    RecordingWriter writer(header);
    for (const Event& event : events) {
        writer.Add(event);
    }
    writer.EndRepeat();
    return writer.Bytes();
}

// What one reading gave: the events up to where it stopped, and why it stopped there. A failure
// keeps the events read before it.
struct ReadBack {
    Header header;
    std::vector<Event> events;
    RecordingReader::Status status = RecordingReader::Status::End;
    std::string problem;
};

// Start has to succeed before Next may be asked. It answers Event for a good header, and then each
// Next fills the same event, which is copied out, until another status ends the loop. That last
// status is the one handed back.
ReadBack Read(const std::string& bytes) {
    ReadBack back;
    RecordingReader reader(bytes.data(), bytes.size());
    back.status = reader.Start(back.header);
    if (back.status != RecordingReader::Status::Event) {
        back.problem = reader.Problem();
        return back;
    }
    Event event;
    while ((back.status = reader.Next(event)) == RecordingReader::Status::Event) {
        back.events.push_back(event);
    }
    back.problem = reader.Problem();
    return back;
}

void ExpectSameEvents(const std::vector<Event>& got, const std::vector<Event>& want) {
    // The counts are compared first, so the loop can't index past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(recording::SameEvent(got[i], want[i])) << "event " << i;
    }
}

// A run with every kind of event and the values that stretch each field.
std::vector<Event> EveryKindOfEvent() {
    // The press carries a character outside ASCII and two control flags, while the release that
    // goes with it in the input event carries what the helper gives it.
    INPUT_RECORD key = records::KeyRecord(VK_RETURN, true);
    key.Event.KeyEvent.uChar.UnicodeChar = 0xE9;
    key.Event.KeyEvent.dwControlKeyState = SHIFT_PRESSED | ENHANCED_KEY;
    // A column left of the window and the largest row a SHORT holds. The upper half of the button
    // state, 0xFF88, is -120 as a signed 16-bit number: a wheel turned back by one notch.
    INPUT_RECORD wheel = records::MouseRecord(-3, 32767, 0xFF880000u, MOUSE_WHEELED);
    INPUT_RECORD size;
    size.EventType = WINDOW_BUFFER_SIZE_EVENT;
    size.Event.WindowBufferSizeEvent.dwSize = COORD{120, -1};
    INPUT_RECORD menu;
    menu.EventType = MENU_EVENT;
    // All 32 bits are set, so a field read back narrower or with a sign would show.
    menu.Event.MenuEvent.dwCommandId = 0xFFFFFFFFu;
    // A table of a number, a boolean and an empty string, so that fields of different types and a
    // value of no length stand side by side.
    Value date;
    date.type = Value::Type::Table;
    date.fields = {{"year", Value::Number(2027)}, {"isdst", Value::Boolean(false)}, {"zone", Value::String("")}};
    // NaN is unequal to itself, so the event holding it passes only if SameEvent does not rest on
    // a plain == of the numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        File("FilesToLoad.lua", true, 120, 0x0123456789ABCDEFull),
        File("saves/missing.txt", false, 0, 0),
        Number(ValueKind::OsTime, 1798934400),
        Number(ValueKind::OsTime, 1798934400),   // the same again
        Number(ValueKind::OsTime, 1798934399),   // one back
        Number(ValueKind::RandomFraction, 1234567.0 / 2147483647.0),
        Number(ValueKind::RandomFraction, 0.5),  // no whole number of RAND_MAXths
        Number(ValueKind::RandomInteger, -7),
        Number(ValueKind::OsClock, 0.25),
        Number(ValueKind::OsClock, nan),
        Number(ValueKind::OsClock, -0.0),
        Number(ValueKind::GetTime, 1e300),
        ValueEvent(ValueKind::OsDate, {date}),
        ValueEvent(ValueKind::OsDate, {Value::String("Sun Jan  3 12:00:00 2027")}),
        ValueEvent(ValueKind::OsGetenv, {Value::Nil()}),
        ValueEvent(ValueKind::OsTime, {}),
        Pass(PassKind::Draw, 0),
        Picture(0xDEADBEEF),
        Pass(PassKind::Step, 0),
        Input({key, records::KeyRecord(VK_RETURN, false), wheel, records::FocusRecord(true), size, menu}),
        Pass(PassKind::StepAndDraw, 48),
        Input({records::MouseRecord(10, 4, records::kLeft, MOUSE_MOVED)}),
        Pass(PassKind::Draw, std::uint64_t{1} << 40),
        Box("Lua error!", std::string("game.lua:3: boom\n\0with a zero", 30)),
        Pass(PassKind::Draw, 5),
        End(1),
    };
}

TEST(RecordingFormat, WhatIsWrittenReadsBack) {
    const std::vector<Event> events = EveryKindOfEvent();
    const ReadBack back = Read(Write(TestHeader(), events));
    EXPECT_EQ(back.status, RecordingReader::Status::End) << back.problem;
    EXPECT_EQ(back.header.program, "0.1.0");
    EXPECT_EQ(back.header.platform, "posix");
    EXPECT_EQ(back.header.game, "life");
    EXPECT_TRUE(back.header.trace);
    EXPECT_EQ(back.header.randomDivisor, 2147483647u);
    EXPECT_EQ(back.header.clockDivisor, 1000000u);
    EXPECT_EQ(back.header.timeDivisor, 1000000000u);
    ExpectSameEvents(back.events, events);
    // The mouse is written as its moves: the wheel's far cell reads back.
    EXPECT_EQ(back.events[19].records[2].Event.MouseEvent.dwMousePosition.Y, 32767);
    // Event 21 is the mouse record after the wheel at (-3, 32767), so getting to (10, 4) takes a
    // move of 13 columns right and 32763 rows up, more than the window could ever need.
    EXPECT_EQ(back.events[21].records[0].Event.MouseEvent.dwMousePosition.X, 10);
}

TEST(RecordingFormat, RepeatsReadBackAsTheEventsTheyStandFor) {
    // Patterns of several periods, broken and taken up again, with values
    // and input inside them, and a run longer than the window.
    std::vector<Event> events;
    for (int i = 0; i < 300; ++i) {
        events.push_back(Pass(PassKind::Step, 0));
        // The value changes every 50 rounds, from 1000 up to 1005, so a pattern that includes it
        // holds for a while and then breaks.
        events.push_back(Number(ValueKind::OsTime, 1000 + i / 50));
        // Three rounds in five draw, and the delay follows a cycle of three, so the passes as a
        // whole come round again only every 15 rounds.
        if (i % 5 == 2 || i % 5 == 4 || i % 5 == 0) {
            events.push_back(Pass(PassKind::Draw, i % 3 == 0 ? 13 : 14));
        }
        // Nine times in the 300 rounds (0, 37, up to 296) an input event cuts into the pattern,
        // each time at a different column.
        if (i % 37 == 0) {
            events.push_back(Input({records::MouseRecord(static_cast<SHORT>(i % 80), 3, 0, MOUSE_MOVED)}));
        }
    }
    // The same event 200 times over, the shortest period there is.
    for (int i = 0; i < 200; ++i) {
        events.push_back(Pass(PassKind::Step, 0));
    }
    events.push_back(End(0));
    const std::string bytes = Write(TestHeader(), events);
    const ReadBack back = Read(bytes);
    EXPECT_EQ(back.status, RecordingReader::Status::End) << back.problem;
    ExpectSameEvents(back.events, events);
    // There are 300 steps, 300 times, 180 draws, 9 inputs, 200 more steps and the end: 990 events,
    // which must fit in fewer than 330 bytes with the header included.
    EXPECT_LT(bytes.size(), events.size() / 3) << "repeats were written out";
}

TEST(RecordingFormat, ARecordingCutAnywhereReadsUpToTheCut) {
    const std::vector<Event> events = EveryKindOfEvent();
    const std::string bytes = Write(TestHeader(), events);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const ReadBack back = Read(bytes.substr(0, length));
        // A cut between two records looks like a finished recording, and one inside a record or
        // the header is Truncated. Neither may be taken for damage, so Corrupt fails here at every
        // length.
        ASSERT_TRUE(back.status == RecordingReader::Status::End || back.status == RecordingReader::Status::Truncated)
            << back.problem;
        // What is read must be the beginning of what was written: no event too many, and none made
        // up from half a record.
        ASSERT_LE(back.events.size(), events.size());
        for (std::size_t i = 0; i < back.events.size(); ++i) {
            ASSERT_TRUE(recording::SameEvent(back.events[i], events[i])) << "event " << i;
        }
    }
}

TEST(RecordingFormat, DamageIsNamed) {
    // The two events take the last three bytes of this recording. The changed tag and the bare
    // header below both count back from the end by that, so a change in how either event is
    // written has to change those offsets too.
    const std::string good = Write(TestHeader(), {Pass(PassKind::Draw, 1), End(0)});
    const std::string magic(reinterpret_cast<const char*>(recording::kMagic), sizeof recording::kMagic);
    std::string newer = good;
    newer[sizeof recording::kMagic + 1] = 2;  // the format version
    std::string tag = good;
    tag[tag.size() - 3] = static_cast<char>(0x05);  // the pass, as no tag there is
    const std::string header = good.substr(0, good.size() - 3);
    // The problem is a piece of the message to look for, not the whole of it.
    struct Case {
        const char* name;
        std::string bytes;
        RecordingReader::Status status;
        const char* problem;
    };
    // Most cases are a good header followed by a few bytes, so Start succeeds and it is Next that
    // meets the damage. Where a zero byte matters at the end, the string is given its length.
    const Case cases[] = {
        {"a text file", "-- FilesToLoad.lua\n", RecordingReader::Status::Corrupt, "this is not a gridhost recording"},
        {"line ends turned to LF", "\x89GHR\n\x1a\n", RecordingReader::Status::Corrupt, "not a gridhost recording"},
        {"a newer format", newer, RecordingReader::Status::Unsupported, "format 2, made by a newer gridhost"},
        {"an unknown tag", tag, RecordingReader::Status::Corrupt, "an unknown record at byte"},
        {"a repeat before anything", header + "\x85\x01\x01", RecordingReader::Status::Corrupt,
         "a repeat reaches where nothing is"},
        {"a repeat of nothing", header + std::string("\x21\x85\x01\x00", 4), RecordingReader::Status::Corrupt,
         "a repeat reaches"},
        {"the same value before any", header + "\x71", RecordingReader::Status::Corrupt,
         "a value repeats one never given"},
        {"a value of an unknown kind", header + "\x9F\x00", RecordingReader::Status::Corrupt, "no known kind"},
        {"a table in a table", header + "\x82\x03\x01\x05\x01\x01k\x05\x00", RecordingReader::Status::Corrupt,
         "a value of no known type"},
        {"a poll of no records", header + std::string("\x81\x00", 2), RecordingReader::Status::Corrupt,
         "a poll of 0 records"},
        {"no header", magic + "\x20", RecordingReader::Status::Corrupt, "the header is missing"},
        {"the magic alone", magic, RecordingReader::Status::Truncated, "ends before its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadBack back = Read(c.bytes);
        EXPECT_EQ(back.status, c.status);
        // Searching for a piece leaves room for what varies in a message, such as the byte
        // position after "at byte".
        EXPECT_NE(back.problem.find(c.problem), std::string::npos) << back.problem;
    }
}

// The passes of a minute of an idle game as the frame loop makes them:
// steps of 0.02 s plus a little, draws every 1/30 s, Update and Draw taking
// their time and each pass ~2 us; each draw with the milliseconds since
// the one before, as the recording keeps them.
std::vector<Event> IdleMinute(bool asksTheTime) {
    std::vector<Event> events;
    const std::int64_t second = 1000000000;
    std::int64_t now = 0;
    // The start of the last turn of the loop, whether or not that turn did anything.
    std::int64_t last = 0;
    std::int64_t nextDraw = 0;
    std::int64_t lastMs = 0;
    float accumulator = 0.0f;
    // A fixed seed makes the same minute every time, so the size checked against the bound can't
    // vary from run to run.
    std::uint64_t seed = 12345;
    while (now < 60 * second) {
        // A linear congruential step; the unsigned product wraps at 64 bits, as it is meant to.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves the top ten bits, 0 to 1023, so an empty turn takes 2000 to 3023 ns.
        now += 2000 + static_cast<std::int64_t>(seed >> 54);
        // The time between two turns' starts, so the Update and Draw of the turn before are
        // counted in it. It is summed as a float, whose rounding makes the steps fall a little
        // unevenly.
        accumulator += static_cast<float>(static_cast<double>(now - last) * 1e-9);
        last = now;
        const bool step = accumulator >= 0.02f;
        // The next draw is due at 0 to begin with, so the very first turn draws.
        const bool draw = now > nextDraw;
        // A turn with nothing due is no pass and leaves no event, but its time has already been
        // added.
        if (!step && !draw) {
            continue;
        }
        const std::int64_t ms = now / 1000000;
        // The delay is the difference of two times already cut to whole milliseconds, so the cut
        // parts never add up. Draws at 33.4, 66.8 and 100.2 ms give 33, 33 and 34, which is 100 in
        // all.
        events.push_back(Pass(step && draw ? PassKind::StepAndDraw : step ? PassKind::Step : PassKind::Draw,
                              draw ? static_cast<std::uint64_t>(ms - lastMs) : 0));
        // Only a draw moves this on; the time of passes that just step stays in the next draw's
        // delay.
        if (draw) {
            lastMs = ms;
        }
        const std::int64_t passStart = now;
        if (step) {
            // Set to zero rather than lowered by 0.02, so what ran over is dropped and steps come
            // slightly more than 20 ms apart.
            accumulator = 0.0f;
            if (asksTheTime) {
                // Whole seconds by integer division: about fifty steps in a row get the same
                // value, then it goes up by one.
                events.push_back(Number(ValueKind::OsTime, static_cast<double>(1798934400 + now / second)));
            }
            now += 20000;  // Update
        }
        if (draw) {
            // Counted from the start of the pass, so the time spent in Update and Draw does not
            // push the next draw back.
            nextDraw = passStart + second / 30;
            now += 300000;  // Draw and Present
        }
    }
    return events;
}

TEST(RecordingFormat, AnIdleMinuteCostsBytes) {
    for (bool asksTheTime : {false, true}) {
        SCOPED_TRACE(asksTheTime ? "asking os.time in every Update" : "idle");
        const std::vector<Event> events = IdleMinute(asksTheTime);
        // Written as a run is: the repeats held back end once a second.
        RecordingWriter writer(TestHeader());
        std::size_t passes = 0;
        for (const Event& event : events) {
            writer.Add(event);
            // The count goes up only for passes, since the second half is not evaluated for other
            // events. About 50 steps and 30 draws a second make 80 passes roughly one second.
            if (event.type == Event::Type::Pass && ++passes % 80 == 0) {
                writer.EndRepeat();
            }
        }
        // Lets out the passes after the last full 80.
        writer.EndRepeat();
        const ReadBack back = Read(writer.Bytes());
        ExpectSameEvents(back.events, events);
        // Some 3000 steps and 1800 draws, less the passes that do both. The check makes sure that
        // the small size below belongs to a full minute and not to a loop that made few events.
        EXPECT_GT(passes, 4500u);
        // With more than 4500 passes this is less than a quarter of a byte each, the header and
        // the roughly sixty ended repeats included.
        EXPECT_LT(writer.Bytes().size(), 1024u);
    }
}

}  // namespace
