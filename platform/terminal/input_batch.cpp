#include "platform/terminal/input_batch.h"

#include "platform/terminal/input_decoder.h"

std::size_t RecordsForOnePoll(const INPUT_RECORD* records, std::size_t count) {
    // More than any hand makes in a poll: something floods us, take it all.
    constexpr std::size_t kBacklogLimit = 4096;
    if (count > kBacklogLimit) {
        return count;
    }
    constexpr DWORD kWatchedButtons = FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED;
    bool enterWentDown = false;
    bool escapeWentDown = false;
    DWORD buttonsWentDown = 0;
    DWORD buttons = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            bool* wentDown = key.wVirtualKeyCode == VK_RETURN   ? &enterWentDown
                             : key.wVirtualKeyCode == VK_ESCAPE ? &escapeWentDown
                                                                : nullptr;
            if (wentDown == nullptr) {
                continue;
            }
            if (key.bKeyDown != 0) {
                *wentDown = true;
            } else if (*wentDown) {
                return i;
            }
        } else if (record.EventType == MOUSE_EVENT) {
            const DWORD now = record.Event.MouseEvent.dwButtonState & kWatchedButtons;
            if ((buttonsWentDown & ~now) != 0) {
                return i;
            }
            buttonsWentDown |= now & ~buttons;
            buttons = now;
        }
    }
    return count;
}
