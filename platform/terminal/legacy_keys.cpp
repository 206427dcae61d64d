#include "platform/terminal/legacy_keys.h"

namespace {

// More presses than any hand makes between two polls; a flood beyond is
// dropped.
constexpr int kMostPressesDue = 4;

}  // namespace

INPUT_RECORD KeyRecord(WORD virtualKey, bool down, DWORD controlKeyState) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtualKey;
    key.wVirtualScanCode = 0;
    key.uChar.UnicodeChar = virtualKey;
    key.dwControlKeyState = controlKeyState;
    return record;
}

LegacyKeys::LegacyKeys() : keys{}, now(0) {
    keys[0].virtualKey = VK_RETURN;
    keys[1].virtualKey = VK_ESCAPE;
    keys[2].virtualKey = VK_SPACE;
}

void LegacyKeys::BeginPoll(std::int64_t nowNs, std::vector<INPUT_RECORD>& out) {
    now = nowNs;
    for (Key& key : keys) {
        key.releasedNow = false;
        const bool quiet = key.seen && now - key.lastByteNs >= kKeyRepeatGapNs;
        if (!quiet) {
            continue;
        }
        if (key.down) {
            out.push_back(KeyRecord(key.virtualKey, false, key.downControl));
            key.down = false;
            key.releasedNow = true;
        }
        if (key.deciding) {
            // No repeat followed: it was a tap.
            key.deciding = false;
            Due(key, key.byteControl);
        }
    }
}

void LegacyKeys::Press(WORD virtualKey, DWORD controlKeyState, std::int64_t atNs) {
    for (Key& key : keys) {
        if (key.virtualKey != virtualKey) {
            continue;
        }
        const std::int64_t since = atNs - key.lastByteNs;
        const bool first = !key.seen;
        key.seen = true;
        key.lastByteNs = atNs;
        if (!first && since < kKeyRepeatGapNs) {
            // Held: down, due, or repeating after its key-up went out. A
            // second byte soon after one in the first repeat's window
            // makes that one a repeat too; in the same read it could as
            // well be a second tap sent along by a slow link.
            if (since > 0) {
                key.deciding = false;
            }
        } else if (!first && since >= kFirstRepeatEarliestNs && since < kFirstRepeatLatestNs) {
            key.deciding = true;
            key.byteControl = controlKeyState;
        } else {
            Due(key, controlKeyState);
        }
    }
}

void LegacyKeys::EndPoll(std::vector<INPUT_RECORD>& out) {
    // A key released in this poll presses again only in the next one;
    // otherwise the two records would cancel out within the poll.
    for (Key& key : keys) {
        if (key.pressesDue > 0 && !key.down && !key.releasedNow) {
            --key.pressesDue;
            key.down = true;
            key.downControl = key.dueControl;
            out.push_back(KeyRecord(key.virtualKey, true, key.downControl));
        }
    }
}

void LegacyKeys::Reset() {
    for (Key& key : keys) {
        key.pressesDue = 0;
        key.deciding = false;
    }
}

bool LegacyKeys::Waiting() const {
    for (const Key& key : keys) {
        if (key.down || key.deciding || key.pressesDue > 0) {
            return true;
        }
    }
    return false;
}

void LegacyKeys::Due(Key& key, DWORD controlKeyState) {
    if (key.pressesDue < kMostPressesDue) {
        ++key.pressesDue;
        key.dueControl = controlKeyState;
    }
}
