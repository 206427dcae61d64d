// Feeds arbitrary terminal bytes to the input decoder in arbitrary pieces at
// arbitrary times, as the Console needs them and as a game that reads every
// key does: it must not crash, every record it hands out must be one the
// Console can take, its output must stay in proportion to its input, each
// key must go down and up in turn, its pending keys must drain, and where a
// sequence is split between reads must not change the mouse reports it gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/api/key_names.h"
#include "platform/terminal/input/input_decoder.h"
#include "tests/platform/terminal/input/observed_decoder.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "input decoder check failed: %s\n", what);
        std::abort();
    }
}

// Which keys are down, as the records said so far, by kKeyNames' index.
struct KeysDown {
    bool down[kKeyCount] = {};
    bool Any() const {
        for (bool one : down) {
            if (one) return true;
        }
        return false;
    }
};

void CheckRecords(const std::vector<INPUT_RECORD>& records, std::size_t from, KeysDown& keys, bool everyKey) {
    for (std::size_t i = from; i < records.size(); ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.wVirtualKeyCode == 0) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            Check(everyKey, "text only for a game that reads every key");
            const WCHAR unit = key.uChar.UnicodeChar;
            Check(key.bKeyDown == TRUE && key.wRepeatCount == 1 && unit >= 0x20 && unit != 0x7F &&
                      (unit < 0x80 || unit >= 0xA0),
                  "text is one typed code unit, no control");
        } else if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            const WORD virtualKey = key.wVirtualKeyCode;
            Check(everyKey ? KeyOfVirtualKey(virtualKey) != kNoKey
                           : virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_SPACE,
                  "only the keys asked for are reported");
            Check(key.bKeyDown == TRUE || key.bKeyDown == FALSE, "a key is down or up");
            // Without the keyboard protocol every key-down is the decoder's
            // own and gets its key-up before the next.
            bool& down = keys.down[KeyOfVirtualKey(virtualKey)];
            Check(down != (key.bKeyDown == TRUE), "a key goes down and up in turn");
            down = key.bKeyDown == TRUE;
            // Or none: a key found held all along, for a game that reads
            // every key.
            Check(key.wRepeatCount >= 1 || (everyKey && key.bKeyDown == TRUE), "a key record stands for a key");
        } else {
            Check(record.EventType == MOUSE_EVENT, "a record is a key or the mouse");
            const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
            Check(mouse.dwMousePosition.X >= 0 && mouse.dwMousePosition.Y >= 0,
                  "mouse positions are cells of the screen");
            Check((mouse.dwEventFlags & ~(MOUSE_MOVED | DOUBLE_CLICK | MOUSE_WHEELED | MOUSE_HWHEELED)) == 0,
                  "known mouse event flags only");
            if ((mouse.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) == 0) {
                Check((mouse.dwButtonState & ~DWORD{0x1F}) == 0, "known buttons only");
            }
        }
    }
}

std::vector<INPUT_RECORD> MouseRecords(const std::vector<INPUT_RECORD>& records) {
    std::vector<INPUT_RECORD> mouse;
    for (const INPUT_RECORD& record : records) {
        if (record.EventType == MOUSE_EVENT) {
            mouse.push_back(record);
        }
    }
    return mouse;
}

bool SameMouse(const INPUT_RECORD& a, const INPUT_RECORD& b) {
    const MOUSE_EVENT_RECORD& x = a.Event.MouseEvent;
    const MOUSE_EVENT_RECORD& y = b.Event.MouseEvent;
    return x.dwMousePosition.X == y.dwMousePosition.X && x.dwMousePosition.Y == y.dwMousePosition.Y &&
           x.dwButtonState == y.dwButtonState && x.dwEventFlags == y.dwEventFlags &&
           x.dwControlKeyState == y.dwControlKeyState;
}

void Decode(const std::uint8_t* data, std::size_t size, bool everyKey) {
    FuzzInput in(data, size);
    ObservedDecoder timed;  // pieces at the times the input says
    ObservedDecoder split;  // the same pieces, all at one time
    ObservedDecoder whole;  // everything at once, at that time
    for (ObservedDecoder* decoder : {&timed, &split, &whole}) {
        decoder->SetEveryKey(everyKey);
    }
    std::vector<INPUT_RECORD> timedOut, splitOut, wholeOut;
    KeysDown keys;
    std::string all;
    std::int64_t now = 0;
    while (!in.Empty()) {
        // A piece: its length, and how long after the previous one it came.
        const std::uint8_t head = in.Byte();
        // Within a read, within a key's repeats, in the window of a first
        // repeat, long after.
        static const std::int64_t kGaps[4] = {0, kEscapeTimeoutNs, kFirstRepeatEarliestNs + kKeyRepeatGapNs,
                                              2'000'000'000};
        now += kGaps[head >> 6];
        const std::string piece = in.Bytes(head & 0x3F);
        all += piece;

        const std::size_t before = timedOut.size();
        timed.Decode(piece.data(), piece.size(), now, timedOut);
        CheckRecords(timedOut, before, keys, everyKey);
        // Each key may be released and pressed again per poll, with the
        // modifier keys; a byte types a code unit at most.
        const std::size_t keysAtOnce = everyKey ? 2 * kKeyCount + 6 : 6;
        Check(timedOut.size() - before <= piece.size() + keysAtOnce, "records in proportion to bytes");
        split.Decode(piece.data(), piece.size(), 0, splitOut);
    }

    // Left alone, the decoder hands out what it keeps and then falls quiet,
    // within a few polls: one may start a key's wait (a lone Escape found
    // in the window of a first repeat), the next decide it, and each press
    // kept takes a poll down and one up.
    int quietAfter = -1;
    for (int poll = 0; poll < 200 && quietAfter < 0; ++poll) {
        now += 1'000'000'000;
        const std::size_t before = timedOut.size();
        timed.Decode(nullptr, 0, now, timedOut);
        CheckRecords(timedOut, before, keys, everyKey);
        if (timedOut.size() == before && !timed.HasPartial()) {
            quietAfter = poll;
        }
    }
    Check(quietAfter >= 0 && quietAfter <= 12, "pending keys drain");
    Check(!keys.Any(), "every key is let go");

    whole.Decode(all.data(), all.size(), 0, wholeOut);
    const std::vector<INPUT_RECORD> a = MouseRecords(splitOut);
    const std::vector<INPUT_RECORD> b = MouseRecords(wholeOut);
    Check(a.size() == b.size(), "splitting the bytes changes no mouse report");
    for (std::size_t i = 0; i < a.size(); ++i) {
        Check(SameMouse(a[i], b[i]), "splitting the bytes changes no mouse report");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Decode(data, size, false);
    Decode(data, size, true);
    return 0;
}
