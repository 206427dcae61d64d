// Enter, Escape and Space from a terminal that reports no releases: each
// press comes as one byte (or sequence), and a key held down sends it again
// at every autorepeat (X by default: first after 660 ms, then 25 a second).
// Presses become key-down and key-up records, a held key one press. Pure:
// time comes in as an argument.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console_api.h"

constexpr WORD VK_SPACE = 0x20;

// A byte of the key this soon after its last one is the key still held:
// autorepeats come every 30 to 40 ms and are read a poll (20 ms) late at
// worst, while no one taps a key twice within 150 ms.
constexpr std::int64_t kKeyRepeatGapNs = 100'000'000;
// Where a first autorepeat may come after the press. A byte that comes in
// this window may be a new press or the first repeat of a held key: it is
// a press only when no second repeat follows within kKeyRepeatGapNs. The
// 200 ms floor keeps quick taps free of that wait.
constexpr std::int64_t kFirstRepeatEarliestNs = 200'000'000;
constexpr std::int64_t kFirstRepeatLatestNs = 1'000'000'000;

// The console's record of a key going down or up.
INPUT_RECORD KeyRecord(WORD virtualKey, bool down, DWORD controlKeyState);

class LegacyKeys {
public:
    LegacyKeys();
    // A poll in three steps at time `nowNs`: Begin hands out the key-ups
    // of keys whose repeats have stopped, Press takes each press the
    // poll's bytes hold (with the time its bytes came, in order and not
    // after `nowNs`), End hands out the key-downs due.
    void BeginPoll(std::int64_t nowNs, std::vector<INPUT_RECORD>& out);
    void Press(WORD virtualKey, DWORD controlKeyState, std::int64_t atNs);
    void EndPoll(std::vector<INPUT_RECORD>& out);
    // Forgets the presses not handed out. A key whose key-down went out
    // keeps its key-up, and a key still repeating stays held.
    void Reset();
    // True while a key-down or key-up is still to come with time alone.
    bool Waiting() const;

private:
    static constexpr int kKeys = 3;  // Enter, Escape, Space
    struct Key {
        WORD virtualKey;
        bool down;           // its key-down went out, its key-up not yet
        bool releasedNow;    // its key-up went out in this poll
        int pressesDue;      // presses not handed out yet
        bool deciding;       // a byte in the first repeat's window: a tap or a repeat?
        bool seen;           // lastByteNs holds a time
        std::int64_t lastByteNs;
        DWORD byteControl;   // modifier keys of the deciding byte
        DWORD dueControl;    // of the presses due
        DWORD downControl;   // of the press that is down
    };
    void Due(Key& key, DWORD controlKeyState);

    Key keys[kKeys];
    std::int64_t now;
};
