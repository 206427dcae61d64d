// The terminal's input side: bytes read without blocking, decoded into
// input records and queued, and handed out a poll at a time; also the keys
// that close a message box, as the records handed out left them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/terminal/input/input_decoder.h"
#include "platform/terminal/session/emergency_restore.h"
#include "platform/terminal/session/key_relay.h"
#include "platform/terminal/session/session_log.h"
#include "platform/terminal/session/terminal_replies.h"
#include "platform/terminal/session/terminal_signals.h"

class TerminalInput {
public:
    explicit TerminalInput(int fd);

    // Where the bytes are read from: the terminal, with its replies noted in
    // `restore` (see NoteTerminalBytes), or the key relay's pipe, whose bytes
    // the relay noted (null), and which says when each came.
    void SetFd(int newFd, EmergencyRestore* restore, const KeyRelay* from = nullptr) {
        fd = newFd;
        notes = restore;
        relay = from;
        relayed = 0;
    }
    // Each poll's bytes, the decoder's settings and failed reads go to
    // `log` (null: none), the settings as they are now first.
    void LogTo(SessionLog* to);
    // Reading also wakes on the signals' pipe, so that a signal ends a wait.
    void WakeOn(TerminalSignals* signals) { wake = signals; }
    // Who hears what the decoder finds (see InputEvents). Its `record`
    // hands each record back to Accept.
    void Listen(const InputEvents& listener) { decoder.SetEvents(listener); }
    // A record decoded: queued, or appended where ReadInto says.
    void Accept(const INPUT_RECORD& record) { target->push_back(record); }
    // The decoder's settings (see InputDecoder).
    void SetEveryKey(bool every);
    void SetExactKeys(bool exact);
    void SetSuspendByte(int byte);
    // Forgets partial sequences and pending keys (see InputDecoder::Reset).
    void ResetDecoder();
    // Something waits for time to pass (see InputDecoder::HasPartial).
    bool HasPartial() const { return decoder.HasPartial(); }
    // Reads what is waiting, for up to `timeoutMs` if nothing is, and
    // decodes it, appending the records to `out`.
    void ReadInto(int timeoutMs, std::vector<INPUT_RECORD>& out);
    // Reads and queues what is waiting; returns how many records are queued.
    std::size_t Poll();
    // Waits until bytes come or the monotonic clock reads `deadlineNs`,
    // whichever is first; what came is read and queued, to be handed out
    // by the next poll. A signal ends the wait too, its bytes left for
    // after it has been taken. Returns whether the wait ended early.
    bool WaitUntil(std::int64_t deadlineNs);
    // Copies up to `length` of the queued records, oldest first; Take also
    // removes them.
    std::size_t Peek(INPUT_RECORD* records, std::size_t length) const;
    std::size_t Take(INPUT_RECORD* records, std::size_t length);
    // Whether `key` is a new press of a key that closes a box (one held
    // down since before repeats); it is held from now on, or released.
    bool NewBoxKeyPress(const KEY_EVENT_RECORD& key);
    // The terminal hung up.
    bool Closed() const { return closed; }

private:
    bool ReadBytes(int timeoutMs);
    bool* HeldKey(WORD virtualKey);

    InputDecoder decoder;
    std::vector<INPUT_RECORD>* target;  // where the records decoded go
    SessionLog* log;
    // The decoder's settings, for the log.
    bool everyKey;
    bool exactKeys;
    int suspendByte;
    int fd;
    EmergencyRestore* notes;
    const KeyRelay* relay;
    std::uint64_t relayed;  // bytes read from the relay's pipe so far
    std::vector<ArrivalRun> arrivals;
    ReplyScanner scanner;
    TerminalSignals* wake;
    bool closed;
    bool enterHeld;
    bool escapeHeld;
    bool spaceHeld;
    std::vector<char> bytes;
    std::vector<INPUT_RECORD> queue;
    std::size_t queueHead;
};
