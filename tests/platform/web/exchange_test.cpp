// The program's side of the memory it shares with the page: the picture
// under its sequence number, and the input ring.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "platform/web/shared_display.h"
#include "platform/web/shared_input.h"

namespace {

TEST(SharedDisplay, CodeUnitsAsThePageShowsThem) {
    const struct {
        WCHAR stored;
        std::uint16_t shown;
    } cases[] = {
        {0x0000, 0x0020}, {0x0001, 0x263A}, {0x001B, 0x2190}, {0x001F, 0x25BC},
        {0x0020, 0x0020}, {0x0041, 0x0041}, {0x007F, 0x2302}, {0x0080, 0xFFFD},
        {0x009F, 0xFFFD}, {0x00A0, 0x00A0}, {0x2588, 0x2588}, {0xD800, 0xFFFD},
        {0xDFFF, 0xFFFD}, {0xE000, 0xE000}, {0xFFFD, 0xFFFD},
    };
    std::vector<CHAR_INFO> cells(kDisplayCells, CHAR_INFO{{L' '}, 0x07});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cells[i].Char.UnicodeChar = cases[i].stored;
    }
    auto display = std::make_unique<SharedDisplay>();
    PublishPicture(*display, cells.data());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(display->cells[i] & 0xFFFFu, cases[i].shown) << std::hex << cases[i].stored;
    }
}

TEST(SharedDisplay, APublishedPictureIsWholeUnderAnEvenSequence) {
    auto display = std::make_unique<SharedDisplay>();
    display->sequence = 0;
    std::vector<CHAR_INFO> cells(kDisplayCells, CHAR_INFO{{L'x'}, 0x1F});
    cells[0] = CHAR_INFO{{0x0001}, 0x4000 | 0x07};
    cells[kDisplayCells - 1] = CHAR_INFO{{L'#'}, 0xF0};
    PublishPicture(*display, cells.data());
    EXPECT_EQ(display->sequence.load(), 2u);
    EXPECT_EQ(display->cells[0], 0x263Au | (0x4007u << 16));
    EXPECT_EQ(display->cells[1], static_cast<std::uint32_t>(L'x') | (0x1Fu << 16));
    EXPECT_EQ(display->cells[kDisplayCells - 1], static_cast<std::uint32_t>(L'#') | (0xF0u << 16));
    PublishPicture(*display, cells.data());
    EXPECT_EQ(display->sequence.load(), 4u);
}

PageEvent Key(int virtualKey, bool down) {
    PageEvent event{};
    event.eventType = KEY_EVENT;
    event.keyDown = down ? 1 : 0;
    event.virtualKey = virtualKey;
    event.character = virtualKey;
    event.controlKeyState = SHIFT_PRESSED;
    return event;
}

// The page's side of the ring, as gridhost-input.js writes it.
void Write(SharedInput& input, const PageEvent& event) {
    const std::uint32_t written = input.written.load();
    input.events[written % kInputRingEvents] = event;
    input.written.store(written + 1);
}

TEST(SharedInput, RecordsComeOutOldestFirstInPartsAndAcrossTheWrap) {
    auto input = std::make_unique<SharedInput>();
    // Counters near the top of their range: the ring wraps at 2^32 too.
    input->written = 0xFFFFFFF0u;
    input->read = 0xFFFFFFF0u;
    int next = 0;
    int expected = 0;
    INPUT_RECORD records[kInputRingEvents];
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 30; ++i) {
            Write(*input, Key(next++ % 200, true));
        }
        ASSERT_EQ(WaitingEvents(*input), 30u);
        // A peek copies the oldest and leaves them waiting.
        INPUT_RECORD peeked[3];
        ASSERT_EQ(PeekEvents(*input, peeked, 3), 3u);
        ASSERT_EQ(peeked[2].Event.KeyEvent.wVirtualKeyCode, (expected + 2) % 200);
        ASSERT_EQ(WaitingEvents(*input), 30u);
        ASSERT_EQ(TakeEvents(*input, records, 12), 12u);
        ASSERT_EQ(TakeEvents(*input, records + 12, 100), 18u);
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(records[i].Event.KeyEvent.wVirtualKeyCode, expected++ % 200) << round;
        }
        ASSERT_EQ(WaitingEvents(*input), 0u);
        ASSERT_EQ(TakeEvents(*input, records, 5), 0u);
    }
}

// The counters live in memory the page writes too: a page that wrote past
// a full ring, or counters out of step, must not make a poll take more than
// the ring holds (a poll allocates records for all that wait).
TEST(SharedInput, AnOverrunRingHandsOutNoMoreThanItHolds) {
    const struct {
        const char* name;
        std::uint32_t read;
        std::uint32_t written;
    } cases[] = {
        {"written past a full ring", 0, kInputRingEvents + 44},
        {"read ahead of written", 10, 5},
        {"across the wrap", 0xFFFFFF00u, 0x00000300u},
    };
    for (const auto& c : cases) {
        auto input = std::make_unique<SharedInput>();
        for (std::uint32_t i = 0; i < kInputRingEvents; ++i) {
            input->events[i] = Key(static_cast<int>(i % 200), true);
        }
        input->read = c.read;
        input->written = c.written;
        EXPECT_LE(WaitingEvents(*input), kInputRingEvents) << c.name;
        std::vector<INPUT_RECORD> records(4 * kInputRingEvents);
        EXPECT_LE(PeekEvents(*input, records.data(), static_cast<DWORD>(records.size())), kInputRingEvents)
            << c.name;
        const DWORD taken = TakeEvents(*input, records.data(), static_cast<DWORD>(records.size()));
        EXPECT_LE(taken, kInputRingEvents) << c.name;
        EXPECT_EQ(input->read.load(), c.read + taken) << c.name;
    }
}

TEST(SharedInput, PageEventsBecomeConsoleRecords) {
    const INPUT_RECORD key = RecordOfEvent(Key(VK_RETURN, false));
    EXPECT_EQ(key.EventType, KEY_EVENT);
    EXPECT_EQ(key.Event.KeyEvent.bKeyDown, FALSE);
    EXPECT_EQ(key.Event.KeyEvent.wVirtualKeyCode, VK_RETURN);
    EXPECT_EQ(key.Event.KeyEvent.wRepeatCount, 1);
    EXPECT_EQ(key.Event.KeyEvent.uChar.UnicodeChar, 13);
    EXPECT_EQ(key.Event.KeyEvent.dwControlKeyState, SHIFT_PRESSED);

    PageEvent wheel{};
    wheel.eventType = MOUSE_EVENT;
    wheel.column = 79;
    wheel.row = 24;
    wheel.buttonState = static_cast<std::int32_t>(0xFF880000u | FROM_LEFT_1ST_BUTTON_PRESSED);
    wheel.eventFlags = MOUSE_WHEELED;
    const INPUT_RECORD mouse = RecordOfEvent(wheel);
    EXPECT_EQ(mouse.EventType, MOUSE_EVENT);
    EXPECT_EQ(mouse.Event.MouseEvent.dwMousePosition.X, 79);
    EXPECT_EQ(mouse.Event.MouseEvent.dwMousePosition.Y, 24);
    EXPECT_EQ(mouse.Event.MouseEvent.dwButtonState, 0xFF880000u | FROM_LEFT_1ST_BUTTON_PRESSED);
    EXPECT_EQ(mouse.Event.MouseEvent.dwEventFlags, MOUSE_WHEELED);
}

}  // namespace
