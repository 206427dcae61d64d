// Turns the bytes a terminal sends into console input records: SGR (and
// old X10) mouse reports, keys in the legacy encodings and in the kitty
// keyboard protocol, and the answers to our start-up queries. By default
// only Enter, Escape and Space, as the Console needs no more; for a game
// that reads them all, every key of platform/api/key_names.h and the text
// typed or pasted. Pure: no I/O, time comes in as an argument; what it
// finds it tells through InputEvents, as it finds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/api/utf8_reader.h"
#include "platform/terminal/input/legacy_keys.h"

// A lone Escape byte is a key press only when nothing follows it within
// this time; sooner, it starts an escape sequence. See the .cpp for why.
constexpr std::int64_t kEscapeTimeoutNs = 40'000'000;

// When a run of a read's bytes came from the terminal: those before `end`
// (and from the previous run's end) at `ns`, or -1 when that is not known.
struct ArrivalRun {
    std::size_t end;
    std::int64_t ns;
};

// The key whose CSI or SS3 sequence ends in `final` (an arrow, Home, End,
// F1 to F4), 0 for none.
WORD CursorOrFunctionKey(unsigned char final);

// Signals the user asked for with keys that the kitty protocol turns into
// key codes, or with the stop key's byte when the terminal's driver leaves
// it to us: the listener raises them.
enum class InputSignal : std::uint8_t { Interrupt, Quit, Suspend };

// Where the decoder reports, as a parser reports to its user: plain
// functions and the pointer handed back to them. Any may be null: that
// event is dropped.
struct InputEvents {
    void* context = nullptr;
    // A console input record: a key, typed text, the mouse.
    void (*record)(void* context, const INPUT_RECORD& record) = nullptr;
    // The primary device attributes' answer (CSI ? ... c), which every
    // terminal gives, however many attributes it lists.
    void (*deviceAnswer)(void* context) = nullptr;
    // The kitty keyboard protocol's answer (CSI ? flags u): the terminal
    // speaks it, with these flags on.
    void (*keyboardFlags)(void* context, int flags) = nullptr;
    // A cursor position report (CSI row ; column R), its row from 0.
    void (*cursorRow)(void* context, int row) = nullptr;
    void (*signalRequest)(void* context, InputSignal signal) = nullptr;
};

class InputDecoder {
public:
    InputDecoder();

    // Decodes `count` bytes read at time `nowNs` (any clock, nanoseconds),
    // reporting what they complete as they complete it. Call it once per poll,
    // with no bytes too: it also finishes a lone Escape whose time is up
    // and hands out the key-ups and key-downs of legacy keys that time
    // decides (see legacy_keys.h). `arrivals`, when given (in order, on the
    // same clock), says when the bytes came; else they came when read.
    void Decode(const char* bytes, std::size_t count, std::int64_t nowNs,
                const std::vector<ArrivalRun>* arrivals = nullptr);

    // Forgets every partial sequence and pending key: the terminal was
    // left (suspend) or a modal box has taken the keys.
    void Reset();

    // True while something waits for time to pass: bytes of an unfinished
    // sequence, or a legacy key's key-down or key-up still to come.
    bool HasPartial() const;

    void SetEvents(const InputEvents& listener) { events = listener; }
    // Every key and the text typed, not only Enter, Escape and Space; the
    // modifier keys too, which a terminal without releases tells only with
    // a key.
    void SetEveryKey(bool every) { everyKey = every; }
    // Whether key reports in the kitty form are exact (the terminal was
    // asked for them, with releases): then they pass through as they are.
    // Otherwise such a report (some terminals send them for modified keys
    // unasked) is a press without a release, made a legacy press.
    void SetExactKeys(bool exact) { exactKeys = exact; }
    // The byte of the stop key (Ctrl+Z) when the terminal's driver leaves
    // it to us, -1 otherwise: it is a suspend request.
    void SetSuspendByte(int byte) { suspendByte = byte; }

private:
    enum class State : std::uint8_t {
        Ground,
        Escape,        // after ESC
        Csi,           // after ESC [
        Ss3,           // after ESC O
        String,        // OSC, DCS, APC, PM, SOS body up to BEL or ST
        StringEscape,  // ESC inside such a string
        X10Mouse,      // CSI M and its three raw bytes
        Paste,         // bracketed paste body up to CSI 201 ~
    };

    static constexpr int kMaxParams = 8;
    // Kitty's key with its alternates, or the text of a key, in code points.
    static constexpr int kMaxSubParams = 6;
    static constexpr int kMaxArgs = kMaxParams * kMaxSubParams;
    // A CSI sequence's arguments are packed one unsigned long each (32 bits
    // at least), in order: the value in the low 30 bits (kArgMissing where
    // no digits came; numbers stop growing short of it), kArgMore when a
    // sub-parameter follows it (after ':'), kArgNegative after '-'.
    using Arg = unsigned long;
    static constexpr Arg kArgMore = 1UL << 31;
    static constexpr Arg kArgNegative = 1UL << 30;
    static constexpr Arg kArgValue = kArgNegative - 1;
    static constexpr Arg kArgMissing = kArgValue;

    void Feed(unsigned char byte);
    void GroundByte(unsigned char byte);
    void EveryKeyByte(unsigned char byte);
    void EscapeByte(unsigned char byte);
    void CsiByte(unsigned char byte);
    void Ss3Byte(unsigned char byte);
    void PasteByte(unsigned char byte);
    // A byte of text, as UTF-8: a character once whole.
    void TextByte(unsigned char byte);
    void Text(std::uint32_t character);
    // A key of the kitty form or of a function key's sequence: exact, or a
    // legacy press.
    void ReportKey(WORD virtualKey, bool down, DWORD controlKeyState);
    bool FinishFunctionKey(unsigned char final);
    void FinishCsi(unsigned char final);
    void FinishTildeKey(unsigned char final);
    void FinishSgrMouse(bool release);
    void FinishKittyKey();
    void Mouse(int button, int x, int y, bool release);
    void StartCsi();
    void LegacyPress(WORD virtualKey, DWORD controlKeyState);
    void LoneEscape();
    void PressHeldEscapes();
    // The `sub`th value of the `index`th group (from 0), `fallback` when
    // it is missing; Seen says whether it is there.
    int Param(int index, int sub, int fallback) const;
    bool Seen(int index, int sub) const;
    // The packed argument there, kArgMissing when there is none.
    Arg ArgAt(int index, int sub) const;
    // How many groups, and how many values in the group `index`.
    int Groups() const { return groups; }
    int SubCount(int index) const;
    Arg& CurrentArg() { return args[argCount - 1]; }

    void Emit(const INPUT_RECORD& record) {
        if (events.record != nullptr) {
            events.record(events.context, record);
        }
    }
    void RequestSignal(InputSignal signal) {
        if (events.signalRequest != nullptr) {
            events.signalRequest(events.context, signal);
        }
    }

    InputEvents events;
    bool everyKey;
    bool exactKeys;
    int suspendByte;
    State state;
    std::int64_t escapeSince;  // when the bytes of the partial sequence began
    // CSI being read.
    unsigned char csiPrefix;   // '<', '?', '>', '=' or 0
    unsigned char csiIntermediate;
    bool csiOverflow;          // too many parameters: the sequence is dropped
    Arg args[kMaxArgs];
    int argCount;
    int groups;       // separated by ';'
    int groupSubs;    // values in the last group, separated by ':'
    // X10 mouse bytes.
    int x10Count;
    unsigned char x10Bytes[3];
    // How much of "ESC [ 2 0 1 ~" the paste body has matched.
    int pasteMatch;
    // A character of text split over bytes.
    Utf8Reader utf8;
    // Code units of text handed out in this poll.
    std::size_t textUnits;
    // Mouse state that SGR reports give only as changes.
    DWORD buttons;
    SHORT lastX;
    SHORT lastY;
    bool positionKnown;
    LegacyKeys legacy;
    std::int64_t decodeNs;      // time of the bytes being decoded
    std::int64_t escapeByteNs;  // when the latest Escape byte came
    // Lone Escapes sent together with the pending one, and when they came.
    int heldEscapes;
    std::int64_t heldEscapeNs;
};
