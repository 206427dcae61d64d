// Feeds arbitrary terminal bytes to the input decoder in arbitrary pieces at
// arbitrary times: it must not crash, every record it hands out must be one
// the Console can take, its output must stay in proportion to its input, each
// key must go down and up in turn, its pending keys must drain, and where a
// sequence is split between reads must not change the mouse reports it gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/input/input_decoder.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "input decoder check failed: %s\n", what);
        std::abort();
    }
}

// Which of Enter, Escape and Space are down, as the records said so far.
struct KeysDown {
    bool enter = false;
    bool escape = false;
    bool space = false;
    bool& Of(WORD virtualKey) { return virtualKey == VK_RETURN ? enter : virtualKey == VK_ESCAPE ? escape : space; }
};

void CheckRecords(const std::vector<INPUT_RECORD>& records, std::size_t from, KeysDown& keys) {
    for (std::size_t i = from; i < records.size(); ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            Check(key.wVirtualKeyCode == VK_RETURN || key.wVirtualKeyCode == VK_ESCAPE ||
                      key.wVirtualKeyCode == VK_SPACE,
                  "only Enter, Escape and Space are reported");
            Check(key.bKeyDown == TRUE || key.bKeyDown == FALSE, "a key is down or up");
            // Without the keyboard protocol every key-down is the decoder's
            // own and gets its key-up before the next.
            bool& down = keys.Of(key.wVirtualKeyCode);
            Check(down != (key.bKeyDown == TRUE), "a key goes down and up in turn");
            down = key.bKeyDown == TRUE;
            Check(key.wRepeatCount >= 1, "a key record stands for at least one key");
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    InputDecoder timed;     // pieces at the times the input says
    InputDecoder split;     // the same pieces, all at one time
    InputDecoder whole;     // everything at once, at that time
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
        CheckRecords(timedOut, before, keys);
        // Three keys may be released and pressed again per poll.
        Check(timedOut.size() - before <= piece.size() + 6, "records in proportion to bytes");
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
        CheckRecords(timedOut, before, keys);
        if (timedOut.size() == before && !timed.HasPartial()) {
            quietAfter = poll;
        }
    }
    Check(quietAfter >= 0 && quietAfter <= 12, "pending keys drain");
    Check(!keys.enter && !keys.escape && !keys.space, "every key is let go");

    whole.Decode(all.data(), all.size(), 0, wholeOut);
    const std::vector<INPUT_RECORD> a = MouseRecords(splitOut);
    const std::vector<INPUT_RECORD> b = MouseRecords(wholeOut);
    Check(a.size() == b.size(), "splitting the bytes changes no mouse report");
    for (std::size_t i = 0; i < a.size(); ++i) {
        Check(SameMouse(a[i], b[i]), "splitting the bytes changes no mouse report");
    }
    return 0;
}
