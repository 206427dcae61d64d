// What the Console keeps of the input beyond its four flags and the cursor,
// for a game that reads it all (the gridhost module): every named key, the
// middle button, the wheel's notches and the text typed, each as the
// records of the latest poll left it. Kept only once wanted: until then
// the Console reads its records as it always has.
#pragma once

#include <cstdint>
#include <string>

#include "platform/api/windows_console_api.h"

// The keys of kKeyNames (platform/api/key_names.h) that are down; Enter and
// Escape are the Console's own flags.
struct KeySet {
    std::uint64_t words[2];

    bool Has(int key) const { return (words[key / 64] >> (key % 64) & 1u) != 0; }
    void Set(int key, bool down) {
        const std::uint64_t bit = std::uint64_t{1} << (key % 64);
        words[key / 64] = down ? words[key / 64] | bit : words[key / 64] & ~bit;
    }
};

// Whether a key changed from `atStart` to `now` and changes back in `next`.
inline bool AnyUndone(const KeySet& atStart, const KeySet& now, const KeySet& next) {
    return (((now.words[0] ^ atStart.words[0]) & (next.words[0] ^ now.words[0])) |
            ((now.words[1] ^ atStart.words[1]) & (next.words[1] ^ now.words[1]))) != 0;
}

struct KeyState {
    KeyState();

    // A game reads them: from now on every poll keeps them.
    bool wanted;
    KeySet down;
    KeySet prevDown;  // `down` as it stood when the latest poll began
    bool middleDown;
    bool prevMiddleDown;
    // Notches the wheel turned in the latest poll, positive away from the
    // user; turns of less than a notch (a touchpad's) add up across polls.
    int wheel;
    int wheelPart;
    // Typed in the latest poll, as UTF-8.
    std::string text;
    // The first half of a character beyond 16 bits whose second half is
    // still to come.
    WCHAR highHalf;
};

// Starts a poll: the previous states copied, the latest text and notches
// gone. Allocates nothing.
void BeginKeyPoll(KeyState& keys);
// The key a key record names, kNoKey for none and for Enter and Escape.
int KeyOfRecord(const KEY_EVENT_RECORD& key);
// Adds what a record taken by the poll types and turns: the character of a
// key going down (also repeated), the wheel's notches.
void TakeTypedAndTurned(KeyState& keys, const INPUT_RECORD& record);
