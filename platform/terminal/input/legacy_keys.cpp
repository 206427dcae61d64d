#include "platform/terminal/input/legacy_keys.h"

#include <algorithm>

namespace {

// More presses than any hand makes between two polls; a flood beyond is
// dropped.
constexpr int kMostPressesDue = 4;

// The modifier keys a press can come with, and their bits in the state.
struct Modifier {
    WORD virtualKey;
    DWORD state;
};
const Modifier kModifiers[] = {
    {VK_SHIFT, SHIFT_PRESSED},
    {VK_CONTROL, LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED},
    {VK_MENU, LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED},
};
constexpr DWORD kModifierStates = SHIFT_PRESSED | LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED | LEFT_ALT_PRESSED |
                                  RIGHT_ALT_PRESSED;

// The index of the first key at or after `from` in `active`, kNoKey for none.
int NextActive(const std::uint64_t (&active)[2], int from) {
    for (int word = from / 64; word < 2; ++word) {
        std::uint64_t bits = active[word];
        if (word == from / 64) {
            bits &= ~std::uint64_t{0} << (from % 64);
        }
        if (bits != 0) {
            return word * 64 + __builtin_ctzll(bits);
        }
    }
    return kNoKey;
}

}  // namespace

INPUT_RECORD KeyRecord(WORD virtualKey, bool down, DWORD controlKeyState) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtualKey;
    key.wVirtualScanCode = 0;
    // What a key types comes in records of its own (TextRecord): a held
    // key types at every repeat, and is still one press.
    key.uChar.UnicodeChar = 0;
    key.dwControlKeyState = controlKeyState;
    return record;
}

INPUT_RECORD HeldKeyRecord(WORD virtualKey, DWORD controlKeyState) {
    INPUT_RECORD record = KeyRecord(virtualKey, true, controlKeyState);
    record.Event.KeyEvent.wRepeatCount = 0;
    return record;
}

INPUT_RECORD TextRecord(WCHAR unit) {
    INPUT_RECORD record = KeyRecord(0, true, 0);
    record.Event.KeyEvent.uChar.UnicodeChar = unit;
    return record;
}

LegacyKeys::LegacyKeys()
    : everyKey(false),
      keys{},
      active{},
      modifiersDown(0),
      now(0),
      delayLowNs(0),
      delayHighNs(0),
      repeatDelayNs(0),
      repeatDelaySlackNs(0),
      repeatIntervalNs(0) {
    std::fill(polls, polls + kPolls, kNoPoll);
    for (int i = 0; i < kKeyCount; ++i) {
        keys[i].virtualKey = kKeyNames[i].virtualKey;
    }
}

LegacyKeys::Key* LegacyKeys::KeyOf(WORD virtualKey) {
    const int index = KeyOfVirtualKey(virtualKey);
    if (index == kNoKey) {
        return nullptr;
    }
    Activate(index);
    return &keys[index];
}

bool LegacyKeys::Busy(const Key& key) {
    return key.judgedBytes < key.groupBytes || key.releaseHeldBack || key.pending || key.down || key.undecided > 0 ||
           key.pressesDue > 0 || key.resume;
}

void LegacyKeys::BeginPoll(std::int64_t nowNs) {
    now = nowNs;
    std::copy(polls, polls + kPolls - 1, polls + 1);
    polls[0] = nowNs;
}

std::int64_t LegacyKeys::ReadWindow(std::int64_t atNs) const {
    for (int i = 0; i + 1 < kPolls; ++i) {
        if (polls[i] == atNs) {
            return polls[i + 1] == kNoPoll ? 0 : atNs - polls[i + 1];
        }
    }
    return 0;
}

void LegacyKeys::Release(Key& key, const RecordSink& out) {
    if (key.down) {
        out.Put(KeyRecord(key.virtualKey, false, key.downControl));
        key.down = false;
        key.releasedNow = true;
    }
}

void LegacyKeys::HoldReleaseBack(void* key, const INPUT_RECORD&) {
    static_cast<Key*>(key)->releaseHeldBack = true;
}

void LegacyKeys::TakeQuiet(Key& key, const RecordSink& out) {
    const std::int64_t last = key.pending ? std::max(key.lastByteNs, key.pendingNs) : key.lastByteNs;
    key.pending = false;
    std::int64_t gap = key.awaitingTail ? kTailWaitNs : key.groupBytes >= 2 ? kPairRepeatGapNs : kKeyRepeatGapNs;
    if (key.undecided > 0 && key.groupBytes == 1 && repeatIntervalNs > 0) {
        // A lone byte in doubt: a second repeat would come an interval
        // after it, read no later than the reading's own lateness.
        gap = std::min(gap, repeatIntervalNs + key.groupWindowNs + kRepeatJitterNs);
    }
    if (!key.seen || now - last < gap) {
        return;
    }
    key.awaitingTail = false;
    key.resume = false;
    Release(key, out);
    if (key.undecided > 0) {
        // No repeat followed: they were taps.
        Due(key, key.undecided, key.undecidedControl);
        key.undecided = 0;
    }
}

void LegacyKeys::Pending(WORD virtualKey, std::int64_t atNs) {
    Key* key = KeyOf(virtualKey);
    if (key != nullptr) {
        key->pending = true;
        key->pendingNs = atNs;
    }
}

void LegacyKeys::Press(WORD virtualKey, DWORD controlKeyState, std::int64_t atNs) {
    // A modifier key alone, which a terminal without releases reports only
    // unasked and never as let go, is no press: the modifiers go down with
    // the keys that come with them.
    if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU) {
        return;
    }
    Key* found = KeyOf(virtualKey);
    if (found == nullptr) {
        return;
    }
    Key& key = *found;
    if (key.seen && atNs - key.lastByteNs < kTogetherNs) {
        key.lastByteNs = atNs;
        if (ReadWindow(atNs) > kPromptReadNs) {
            // Read late, after a stall: repeats that came one by one
            // may be among them.
            key.lateRepeats = true;
        } else {
            ++key.groupBytes;
        }
        return;
    }
    if (key.seen && key.judgedBytes < key.groupBytes) {
        // The group before came in this same poll (bytes the relay stamped
        // apart, a poll that came late): judged now, or this one would take
        // its place and its press be lost. A key-up it makes goes out with
        // the poll's others.
        Judge(key, RecordSink{&key, &LegacyKeys::HoldReleaseBack});
    }
    // A new group: the one before is complete.
    if (key.seen && key.groupBytes >= 2) {
        key.runPaired = true;
    } else if (key.seen && key.held) {
        key.runLone = true;
    }
    key.sinceBefore = key.seen ? atNs - key.lastByteNs : -1;
    key.bytesBefore = key.seen ? key.groupBytes : 0;
    key.windowBefore = key.seen ? key.groupWindowNs : 0;
    key.seen = true;
    key.lastByteNs = atNs;
    key.groupBytes = 1;
    key.judgedBytes = 0;
    key.groupControl = controlKeyState;
    key.groupWindowNs = ReadWindow(atNs);
    key.lateRepeats = false;
}

void LegacyKeys::Judge(Key& key, const RecordSink& out) {
    if (key.judgedBytes > 0) {
        // Bytes that joined the group in a later read.
        if (!key.held) {
            key.undecided += key.groupBytes - key.judgedBytes;
            key.undecidedControl = key.groupControl;
        }
        key.judgedBytes = key.groupBytes;
        return;
    }
    key.judgedBytes = key.groupBytes;
    const bool pressedBefore = key.pressed;
    key.pressed = false;
    if (IsRepeat(key, pressedBefore)) {
        // Held: the group before, if it was still in doubt, repeated too.
        LearnFromRepeats(key);
        key.held = true;
        key.undecided = 0;
        key.awaitingTail = false;
        // Enter and Escape are the Console's own flags, whose previous
        // state is as each poll began: they stay up.
        key.resume = everyKey && key.pressesDue == 0 && key.virtualKey != VK_RETURN && key.virtualKey != VK_ESCAPE;
        return;
    }
    key.resume = false;
    const std::int64_t since = key.sinceBefore;
    // The last repeat a multiplexer held back, after a stream of pairs.
    const bool tail = key.held && key.runPaired && !key.runLone && key.groupBytes == 1 &&
                      since < kFirstRepeatLatestNs;
    key.held = false;
    key.runPaired = false;
    key.runLone = false;
    Release(key, out);
    if (key.awaitingTail) {
        key.awaitingTail = false;
        if (key.groupBytes == 1 && since < kTailWaitNs) {
            // The last repeat a multiplexer held back: the pair before was
            // the key held down, no press.
            key.undecided = 0;
            return;
        }
    }
    if (key.undecided > 0) {
        // No repeat followed those in doubt before: they were taps.
        Due(key, key.undecided, key.undecidedControl);
        key.undecided = 0;
    }
    if (tail) {
        return;
    }
    const bool fresh = since < 0 || since >= kFirstRepeatLatestNs;
    if (key.lateRepeats) {
        // Bytes that came one by one over a stall: a key held down, pressed
        // now or the press before.
        key.held = true;
        if (fresh) {
            Due(key, 1, key.groupControl);
            key.pressed = true;
        }
    } else if (fresh) {
        // A press for sure; what came with it is in doubt.
        Due(key, 1, key.groupControl);
        key.pressed = true;
        key.undecided = key.groupBytes - 1;
        key.undecidedControl = key.groupControl;
    } else if (key.groupBytes >= 2) {
        // Taps sent along together, or the first repeats of the press
        // before: which, only what follows tells. Only Escape comes
        // through a multiplexer in pairs.
        key.undecided = key.groupBytes;
        key.undecidedControl = key.groupControl;
        key.awaitingTail = key.virtualKey == VK_ESCAPE && key.bytesBefore == 1;
    } else if (since >= kFirstRepeatEarliestNs && CouldBeFirstRepeat(key, since)) {
        key.undecided = 1;  // a tap, or the first repeat?
        key.undecidedControl = key.groupControl;
        key.doubtSinceNs = since;
        key.doubtSlackNs = key.windowBefore + key.groupWindowNs;
    } else {
        Due(key, 1, key.groupControl);
        key.pressed = true;
    }
}

bool LegacyKeys::CouldBeFirstRepeat(const Key& key, std::int64_t since) const {
    if (repeatDelayNs == 0) {
        return true;
    }
    const std::int64_t slack = repeatDelaySlackNs + key.windowBefore + key.groupWindowNs + kRepeatJitterNs;
    return since >= repeatDelayNs - slack && since <= repeatDelayNs + slack;
}

void LegacyKeys::LearnFromRepeats(Key& key) {
    if (!key.held) {
        key.runRepeats = 0;
        if (key.undecided == 1 && key.doubtSinceNs > 0) {
            // The byte in doubt was the first repeat: its distance from
            // the press is the delay, within what the readings may be off.
            // Every delay seen narrows it; one that does not fit (the
            // settings changed) starts again.
            const std::int64_t low = key.doubtSinceNs - key.doubtSlackNs;
            const std::int64_t high = key.doubtSinceNs + key.doubtSlackNs;
            if (repeatDelayNs == 0 || high < delayLowNs || low > delayHighNs) {
                delayLowNs = low;
                delayHighNs = high;
            } else {
                delayLowNs = std::max(delayLowNs, low);
                delayHighNs = std::min(delayHighNs, high);
            }
            repeatDelayNs = (delayLowNs + delayHighNs) / 2;
            repeatDelaySlackNs = (delayHighNs - delayLowNs) / 2;
            key.runFirstNs = key.lastByteNs - key.sinceBefore;
            key.runRepeats = 1;
        }
    }
    key.doubtSinceNs = 0;
    if (key.runRepeats == 0) {
        return;
    }
    key.runRepeats += key.groupBytes;
    key.runLastNs = key.lastByteNs;
    // Over a run of repeats the readings' lateness evens out.
    if (key.runRepeats >= 4) {
        repeatIntervalNs = (key.runLastNs - key.runFirstNs) / (key.runRepeats - 1);
    }
}

bool LegacyKeys::IsRepeat(const Key& key, bool pressedBefore) const {
    const std::int64_t since = key.sinceBefore;
    if (since < 0) {
        return false;
    }
    // Only a pair after a pair is a multiplexer's stream, with its longer
    // gap: a lone byte after a pair is one a hand sent.
    const bool pairs = key.bytesBefore >= 2 && key.groupBytes >= 2;
    const std::int64_t gap = pairs ? kPairRepeatGapNs : kKeyRepeatGapNs;
    // Read after a stall, bytes may have come as soon as the poll before
    // their read.
    if (since < gap) {
        // No repeat follows a press this soon: a second tap, the press read
        // late.
        const bool pressReadLate = pressedBefore && key.windowBefore > kPromptReadNs;
        return !pressReadLate || since + key.windowBefore < gap;
    }
    if (key.groupWindowNs <= kPromptReadNs) {
        return false;
    }
    // Late itself: a repeat when several came (a key held down all the
    // while) or the key was repeating; after a byte in doubt, only if that
    // puts it a repeat's interval after it.
    const std::int64_t soonest = since - key.groupWindowNs;
    return ((key.lateRepeats || key.held) && soonest < gap) ||
           (key.undecided > 0 && soonest < kKeyRepeatGapNs / 2);
}

void LegacyKeys::EndPoll(const RecordSink& out) {
    // The key-ups first, then the modifier keys, then the key-downs.
    for (int i = NextActive(active, 0); i != kNoKey; i = NextActive(active, i + 1)) {
        Key& key = keys[i];
        key.releasedNow = false;
        if (key.releaseHeldBack) {
            key.releaseHeldBack = false;
            key.releasedNow = true;
            out.Put(KeyRecord(key.virtualKey, false, key.downControl));
        }
        if (key.judgedBytes < key.groupBytes) {
            Judge(key, out);
        }
        TakeQuiet(key, out);
    }
    // A key released in this poll presses again only in the next one;
    // otherwise the two records would cancel out within the poll.
    const auto pressesNow = [](const Key& key) { return key.pressesDue > 0 && !key.down && !key.releasedNow; };
    if (everyKey) {
        DWORD wanted = 0;
        for (int i = NextActive(active, 0); i != kNoKey; i = NextActive(active, i + 1)) {
            const Key& key = keys[i];
            wanted |= key.down ? key.downControl
                      : pressesNow(key) ? key.dueControl
                      : key.resume && !key.releasedNow ? key.groupControl
                                                        : 0;
        }
        MoveModifiers(wanted & kModifierStates, out);
    }
    for (int i = NextActive(active, 0); i != kNoKey; i = NextActive(active, i + 1)) {
        Key& key = keys[i];
        if (pressesNow(key)) {
            --key.pressesDue;
            key.down = true;
            key.downControl = key.dueControl;
            out.Put(KeyRecord(key.virtualKey, true, key.downControl));
        } else if (key.resume && !key.down && !key.releasedNow) {
            key.down = true;
            key.downControl = key.groupControl;
            out.Put(HeldKeyRecord(key.virtualKey, key.downControl));
        }
        key.resume = key.resume && !key.down;
        if (!Busy(key)) {
            active[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        }
    }
}

void LegacyKeys::MoveModifiers(DWORD wanted, const RecordSink& out) {
    for (bool down : {false, true}) {
        for (const Modifier& modifier : kModifiers) {
            const bool want = (wanted & modifier.state) != 0;
            const bool have = (modifiersDown & modifier.state) != 0;
            if (want == down && want != have) {
                out.Put(KeyRecord(modifier.virtualKey, down, down ? wanted : 0));
                modifiersDown = down ? modifiersDown | modifier.state : modifiersDown & ~modifier.state;
            }
        }
    }
}

void LegacyKeys::Reset() {
    for (int i = NextActive(active, 0); i != kNoKey; i = NextActive(active, i + 1)) {
        Key& key = keys[i];
        key.pressesDue = 0;
        key.undecided = 0;
        key.judgedBytes = key.groupBytes;
        key.pending = false;
        key.awaitingTail = false;
        key.resume = false;
    }
}

bool LegacyKeys::Waiting() const {
    for (int i = NextActive(active, 0); i != kNoKey; i = NextActive(active, i + 1)) {
        const Key& key = keys[i];
        if (key.down || key.undecided > 0 || key.pressesDue > 0 || key.judgedBytes < key.groupBytes) {
            return true;
        }
    }
    return false;
}

void LegacyKeys::Due(Key& key, int presses, DWORD controlKeyState) {
    key.pressesDue = std::min(key.pressesDue + presses, kMostPressesDue);
    key.dueControl = controlKeyState;
}
