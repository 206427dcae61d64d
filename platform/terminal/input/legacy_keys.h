// Keys from a terminal that reports no releases: each press comes as one
// byte (or sequence), and a key held down sends it again at every
// autorepeat (X by default: first after 660 ms, then 25 a second).
//
// The contract: Press takes each press a poll's bytes hold, with the time
// of the poll that read them; EndPoll hands out key-down and key-up
// records such that a tap is one key-down and, once no repeat can follow,
// one key-up; a held key is one press; a key's key-up and its next
// key-down never come in the same poll, so that a reader taking a poll's
// records at once sees every press. Each key (every one of
// platform/api/key_names.h) is judged by itself, by the times of its own
// bytes alone; within a poll the records come in the order of that table.
// A press is down until no repeat can follow its byte (kKeyRepeatGapNs):
// so through the keyboard's repeat delay a held key is up. For a game that
// reads every key, once its repeats show it held it is down again until
// they stop, in a key-down record of repeat count 0, which says it is no
// new press (the console's own records count 1 or more); but for Enter and
// Escape, whose flags in the Console keep their rule; and the modifier
// keys a press came with (Shift, Ctrl, Alt) go down before it and up once
// no key that came with them is down: a terminal tells them only with a
// key. Pure: time comes in as an argument.
//
// The terminal's own repeat, as the first key held down shows it (the
// first repeat's delay after the press, and the interval between repeats),
// is learned and kept: from then on a byte is in doubt only where a first
// repeat could fall, and waits for a second repeat no longer than the
// interval. A byte's time is when it came, where the reader knows it, or
// else the time of the poll that read it, which may be as late as that
// poll's distance from the one before: every judgement allows for that.
//
// Multiplexers (tmux at its default escape-time, GNU screen) hold a lone
// Escape back and send it with the next one: two taps arrive as one pair,
// a held key as a stream of pairs after its first byte, and its last
// repeat, when the pairs leave one over, alone well after them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/api/key_names.h"

// A byte of the key this soon after its last one is the key still held:
// autorepeats come every 30 to 40 ms and are read a poll (20 ms) late at
// worst, while no one taps a key twice within 150 ms. Between bytes that
// came together, the longer gap: a multiplexer's pairs of repeats come
// half as often (80 ms apart, read up to 100 ms apart).
constexpr std::int64_t kKeyRepeatGapNs = 100'000'000;
constexpr std::int64_t kPairRepeatGapNs = 150'000'000;
// Where a first autorepeat may come after the press. A byte that comes in
// this window may be a new press or the first repeat of a held key: it is
// a press only when no second repeat follows within kKeyRepeatGapNs. The
// 200 ms floor keeps quick taps free of that wait.
constexpr std::int64_t kFirstRepeatEarliestNs = 200'000'000;
constexpr std::int64_t kFirstRepeatLatestNs = 1'000'000'000;
// Bytes of a key read this close together were sent together (one write,
// at most split on the way): never two repeats, which come 25 ms or more
// apart and are read in polls at least 20 ms apart.
constexpr std::int64_t kTogetherNs = 5'000'000;
// Polls come every 20 ms; bytes read in one later than this may have come
// one by one, and are not taken as sent together.
constexpr std::int64_t kPromptReadNs = 30'000'000;
// A pair in the first repeat's window after a lone byte is two taps, or a
// key held down through a multiplexer: its first repeats, of which the
// multiplexer sends the last alone, an escape-time (tmux: 500 ms) and a
// repeat later. Only this long without a byte makes the pair taps.
constexpr std::int64_t kTailWaitNs = 700'000'000;

// Beyond what the readings may be off, how far a terminal's repeat may
// stray from the one learned: X's timers, the terminal's and the key
// relay's wakeups on a busy machine. Wider is safer (a hold is never taken
// for two presses), narrower makes fewer taps wait.
constexpr std::int64_t kRepeatJitterNs = 12'000'000;

// Where records go as they are made: a plain function and the pointer
// handed back to it (null: dropped).
struct RecordSink {
    void* context;
    void (*record)(void* context, const INPUT_RECORD& record);
    void Put(const INPUT_RECORD& made) const {
        if (record != nullptr) {
            record(context, made);
        }
    }
};

// The console's record of a key going down or up.
INPUT_RECORD KeyRecord(WORD virtualKey, bool down, DWORD controlKeyState);
// A key found held down all along: down again with no new press.
INPUT_RECORD HeldKeyRecord(WORD virtualKey, DWORD controlKeyState);
// A code unit typed: a key-down record of no key with its character, as
// the console writes a character that no key of its own made.
INPUT_RECORD TextRecord(WCHAR unit);

class LegacyKeys {
public:
    LegacyKeys();
    // A poll in three steps at time `nowNs`: Begin starts it, Press takes
    // each press the poll's bytes hold (with the time its bytes came, where
    // the reader knows it, else the time of the poll that read them; in
    // order and not after `nowNs`), End hands out the key-ups of keys whose
    // repeats have stopped, then the key-downs due.
    void BeginPoll(std::int64_t nowNs);
    void Press(WORD virtualKey, DWORD controlKeyState, std::int64_t atNs);
    void EndPoll(const RecordSink& out);
    // Before EndPoll: a byte that may be a press of `virtualKey` came at
    // `atNs`, and the caller cannot tell yet (a lone Escape or the start
    // of a sequence?): in this poll the key is not taken as quiet.
    void Pending(WORD virtualKey, std::int64_t atNs);
    // Forgets the presses not handed out. A key whose key-down went out
    // keeps its key-up, and a key still repeating stays held.
    void Reset();
    // True while a key-down or key-up is still to come with time alone.
    bool Waiting() const;
    // For a game that reads every key: the modifier keys go down and up
    // with the presses, and a held key is down while its repeats come.
    bool everyKey;
    // The terminal's repeat as learned so far; 0 while not known.
    std::int64_t RepeatDelay() const { return repeatDelayNs; }
    std::int64_t RepeatInterval() const { return repeatIntervalNs; }

private:
    struct Key {
        WORD virtualKey;
        bool down;           // its key-down went out, its key-up not yet
        bool releasedNow;    // its key-up went out in this poll
        bool releaseHeldBack;  // its key-up, made by Press, goes out at EndPoll
        int pressesDue;      // presses not handed out yet
        DWORD dueControl;    // of the presses due
        DWORD downControl;   // of the press that is down
        // The latest group: the bytes that came together, the last at
        // lastByteNs, and how far it followed the group before.
        bool seen;
        std::int64_t lastByteNs;
        int groupBytes;
        int judgedBytes;     // of them, those EndPoll has judged
        std::int64_t groupWindowNs;  // since the poll before the one that read it
        bool lateRepeats;    // more bytes came with it in a late read
        DWORD groupControl;
        std::int64_t sinceBefore;  // -1: no group before
        int bytesBefore;
        std::int64_t windowBefore;
        bool held;           // the group repeats a key held down
        bool pressed;        // the group was judged a new press
        int undecided;       // presses the group is if no repeat follows
        DWORD undecidedControl;
        // The run of repeats the latest group is in: a group of two or
        // more bytes came in it, a lone byte came after its first group.
        bool runPaired;
        bool runLone;
        bool pending;        // see Pending
        std::int64_t pendingNs;
        // The group is a pair that followed a lone byte: its fate waits
        // for kTailWaitNs (see there).
        bool awaitingTail;
        bool resume;         // held: down again at the poll's end, no press
        // A lone byte in doubt: how far after the press before it it came,
        // and how far that may be off.
        std::int64_t doubtSinceNs;
        std::int64_t doubtSlackNs;
        // The run of repeats of a key held down: when its first came, the
        // repeats since, and when the latest came.
        std::int64_t runFirstNs;
        int runRepeats;
        std::int64_t runLastNs;
    };
    void Judge(Key& key, const RecordSink& out);
    bool IsRepeat(const Key& key, bool pressedBefore) const;
    void TakeQuiet(Key& key, const RecordSink& out);
    void Release(Key& key, const RecordSink& out);
    // A sink for Press's judging: the key's key-up waits for EndPoll.
    static void HoldReleaseBack(void* key, const INPUT_RECORD& record);
    std::int64_t ReadWindow(std::int64_t atNs) const;
    void Due(Key& key, int presses, DWORD controlKeyState);
    // Whether a lone byte `since` after the press before it could be that
    // press's first repeat, by the delay learned; always, while none is.
    bool CouldBeFirstRepeat(const Key& key, std::int64_t since) const;
    // A held key's repeats teach the terminal's delay and interval.
    void LearnFromRepeats(Key& key);
    // Whether the key has anything still to judge or hand out.
    static bool Busy(const Key& key);
    Key* KeyOf(WORD virtualKey);
    void Activate(int index) { active[index / 64] |= std::uint64_t{1} << (index % 64); }
    // The modifier keys down, as control key state bits, and the records
    // that make them `wanted`.
    void MoveModifiers(DWORD wanted, const RecordSink& out);

    // By kKeyNames' index.
    Key keys[kKeyCount];
    // The keys with something to judge or hand out: those EndPoll visits.
    std::uint64_t active[2];
    DWORD modifiersDown;
    std::int64_t now;
    // The first repeat's delay: every delay seen lies in [delayLow,
    // delayHigh], as far as the readings tell; its middle and half its
    // width. The interval between repeats.
    std::int64_t delayLowNs;
    std::int64_t delayHighNs;
    std::int64_t repeatDelayNs;
    std::int64_t repeatDelaySlackNs;
    std::int64_t repeatIntervalNs;
    // The latest polls' times, the latest first: presses judged later
    // (a lone Escape) still know how late their read came.
    static constexpr int kPolls = 4;
    static constexpr std::int64_t kNoPoll = INT64_MIN;
    std::int64_t polls[kPolls];
};
