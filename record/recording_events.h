// What a recording holds, as the writer takes it and the reader gives it
// back: the header, then the run as a sequence of events in the order they
// happened. The bytes are described in docs/script-guide.md ("The
// recording's bytes") and in record/recording_format.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/api/windows_console_api.h"

namespace recording {

// The format this program writes and the newest it reads.
constexpr std::uint64_t kFormatVersion = 1;

// What made the run and what the numbers in it are counted in.
struct Header {
    std::uint64_t version = kFormatVersion;
    std::string program;   // the version of the program that recorded
    std::string platform;  // "posix", "windows" or "web"
    std::string game;      // the game folder's name, for messages
    bool trace = false;    // recorded under --trace (or --watch)
    // Ticks per second of the numbers the script was given: RAND_MAX for
    // math.random(), CLOCKS_PER_SEC for os.clock, the counter's frequency
    // for gridhost.GetTime.
    std::uint64_t randomDivisor = 1;
    std::uint64_t clockDivisor = 1;
    std::uint64_t timeDivisor = 1;
};

// Which call a value came from.
enum class ValueKind : unsigned char {
    OsTime = 1,
    OsClock = 2,
    OsDate = 3,
    RandomFraction = 4,  // math.random()
    RandomInteger = 5,   // math.random(m) and math.random(m, n)
    GetTime = 6,         // gridhost.GetTime()
    OsGetenv = 7,
};
constexpr int kValueKinds = 16;

// One Lua value as a library call returns it: no functions or userdata,
// and a table only of such values under string keys (os.date("*t")).
struct Value {
    enum class Type : unsigned char { Nil, False, True, Number, String, Table };
    Type type = Type::Nil;
    double number = 0.0;
    std::string text;
    std::vector<std::pair<std::string, Value>> fields;

    static Value Nil() { return Value(); }
    static Value Boolean(bool b) {
        Value v;
        v.type = b ? Type::True : Type::False;
        return v;
    }
    static Value Number(double n) {
        Value v;
        v.type = Type::Number;
        v.number = n;
        return v;
    }
    static Value String(std::string s) {
        Value v;
        v.type = Type::String;
        v.text = std::move(s);
        return v;
    }
};
// Numbers compare bit for bit: a NaN is the NaN it was, -0 is not 0.
bool SameValue(const Value& a, const Value& b);
bool SameValues(const std::vector<Value>& a, const std::vector<Value>& b);

enum class PassKind : unsigned char { Step = 0, Draw = 1, StepAndDraw = 2 };

// A file the game read: its path as the script named it, and what it held.
struct FileDigest {
    std::string path;
    bool present = false;  // false: it could not be opened
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
};

struct Event {
    enum class Type : unsigned char { Pass, Input, Value, Picture, File, Box, End };
    Type type = Type::Pass;
    // Pass: what the loop did and, for a pass that draws, the milliseconds
    // since the previous one that drew (since the clock started, for the
    // first); 0 for a pass that only steps.
    PassKind pass = PassKind::Step;
    std::uint64_t delayMs = 0;
    // Input: the records the poll of this pass took, in order.
    std::vector<INPUT_RECORD> records;
    // Value: which call, and what it returned.
    ValueKind kind = ValueKind::OsTime;
    std::vector<Value> values;
    // Picture: the digest of the picture the latest draw presented (only
    // written when it differs from the one before).
    std::uint32_t picture = 0;
    // File.
    FileDigest file;
    // Box: a message box shown.
    std::string caption;
    std::string text;
    // End: the exit status.
    int status = 0;
};

bool SameRecords(const std::vector<INPUT_RECORD>& a, const std::vector<INPUT_RECORD>& b);

// The digest a recording keeps of a picture: FNV-1a over its cells, each
// the 32-bit word character code + 65536 x attribute, taken two at a time
// as 64-bit words (the first in the low half), folded to 32 bits.
std::uint32_t PictureDigest(const CHAR_INFO* cells, std::size_t count);
// The digest of a file's bytes: 64-bit FNV-1a, continued from `digest`
// for a file read in pieces.
constexpr std::uint64_t kBytesDigestStart = 14695981039346656037ull;
std::uint64_t BytesDigest(const void* bytes, std::size_t size, std::uint64_t digest = kBytesDigestStart);

}  // namespace recording
