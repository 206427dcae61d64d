// The Console's set-up, presentation, exchange and release, and the control
// handler, as the console calls they make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/scripted_platform.h"

namespace {

using Calls = std::vector<std::string>;

// The calls recorded from `first` on.
Calls CallsFrom(std::size_t first) {
    const Calls& calls = scripted::Recorded().calls;
    return Calls(calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end());
}

TEST(Console, ConstructionSetsUpInputAndTheHandlerThenMakesBothBuffers) {
    scripted::Reset();
    const Console console;
    const scripted::Platform& recorded = scripted::Recorded();
    EXPECT_EQ(recorded.calls, (Calls{"GetStdHandle", "GetConsoleMode", "SetConsoleMode",
                                     "SetConsoleCtrlHandler", "CreateConsoleScreenBuffer",
                                     "CreateConsoleScreenBuffer"}));
    EXPECT_EQ(recorded.consoleModeHandle, recorded.inputHandle);
    // The mouse and Ctrl+C as a signal; QuickEdit (which would keep the
    // mouse), insert mode, line input and echo off.
    EXPECT_EQ(recorded.consoleMode, ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    EXPECT_EQ(recorded.consoleMode, 0x91u);
    EXPECT_EQ(recorded.ctrlHandler, &ConsoleControlHandler);
    EXPECT_EQ(recorded.ctrlHandlerAdd, TRUE);
    ASSERT_EQ(recorded.creations.size(), 2u);
    for (const scripted::BufferCreation& creation : recorded.creations) {
        EXPECT_EQ(creation.desiredAccess, GENERIC_WRITE);
        EXPECT_EQ(creation.shareMode, 0u);
        EXPECT_EQ(creation.securityAttributes, nullptr);
        EXPECT_EQ(creation.flags, CONSOLE_TEXTMODE_BUFFER);
        EXPECT_EQ(creation.screenBufferData, nullptr);
    }
    // The first buffer made is the back one; nothing is shown yet.
    EXPECT_EQ(console.back->handle, recorded.created[0]);
    EXPECT_EQ(console.front->handle, recorded.created[1]);
    EXPECT_NE(console.back->handle, console.front->handle);
    EXPECT_TRUE(recorded.activations.empty());

    EXPECT_EQ(console.rows, 25);
    EXPECT_EQ(console.columns, 80);
    for (const ScreenBuffer* buffer : {console.back, console.front}) {
        EXPECT_EQ(buffer->width, 80);
        EXPECT_EQ(buffer->height, 25);
        EXPECT_NE(buffer->cells, nullptr);
    }
    EXPECT_NE(console.back->cells, console.front->cells);
    EXPECT_FALSE(console.leftDown || console.prevLeftDown || console.rightDown ||
                 console.enterDown || console.prevEnterDown || console.escapeDown ||
                 console.prevEscapeDown);
    EXPECT_EQ(console.cursorX, 0);
    EXPECT_EQ(console.cursorY, 0);
}

TEST(Console, ReleasesTheBackBufferThenTheFrontOne) {
    for (int presents = 0; presents < 4; ++presents) {
        SCOPED_TRACE(testing::Message() << presents << " presents");
        scripted::Reset();
        {
            Console console;
            for (int i = 0; i < presents; ++i) {
                console.Present();
            }
        }
        const std::vector<HANDLE>& created = scripted::Recorded().created;
        const std::size_t backIndex = static_cast<std::size_t>(presents % 2);
        EXPECT_EQ(scripted::Recorded().closed,
                  (std::vector<HANDLE>{created[backIndex], created[1 - backIndex]}));
        // Then the input mode as it was found, and nothing more.
        const Calls& calls = scripted::Recorded().calls;
        EXPECT_EQ(Calls(calls.end() - 4, calls.end()),
                  (Calls{"CloseHandle", "CloseHandle", "GetStdHandle", "SetConsoleMode"}));
        EXPECT_EQ(scripted::Recorded().consoleModeHandle, scripted::Recorded().inputHandle);
        EXPECT_EQ(scripted::Recorded().modesSet, (std::vector<DWORD>{0x91, scripted::kFoundInputMode}));
    }
}

TEST(Console, AnInputModeThatCannotBeReadIsNotPutBack) {
    scripted::Reset();
    scripted::Recorded().getModeFails = true;
    { const Console console; }
    // Set all the same: where GetConsoleMode fails, so does this.
    EXPECT_EQ(scripted::Recorded().modesSet, std::vector<DWORD>{0x91});
    EXPECT_EQ(scripted::Recorded().calls.back(), "CloseHandle");
}

TEST(Console, ANullHandleIsNotClosed) {
    scripted::Reset();
    scripted::Recorded().createReturnsNull = true;
    {
        Console console;
        EXPECT_EQ(console.back->handle, nullptr);
        console.Present();
    }
    EXPECT_TRUE(scripted::Recorded().closed.empty());
}

TEST(Console, PresentWritesTheWholeGridOnceThenShowsItThenExchanges) {
    scripted::Reset();
    Console console;
    ScreenBuffer* const drawn = console.back;
    ScreenBuffer* const other = console.front;
    for (int i = 0; i < 80 * 25; ++i) {
        drawn->cells[i].Char.UnicodeChar = static_cast<WCHAR>(0x2500 + i);
        drawn->cells[i].Attributes = static_cast<WORD>(i & 0xFF);
    }
    const std::size_t before = scripted::Recorded().calls.size();

    console.Present();

    EXPECT_EQ(CallsFrom(before), (Calls{"WriteConsoleOutputW", "SetConsoleActiveScreenBuffer"}));
    const scripted::Platform& recorded = scripted::Recorded();
    ASSERT_EQ(recorded.writes.size(), 1u);
    const scripted::BufferWrite& write = recorded.writes[0];
    EXPECT_EQ(write.handle, drawn->handle);
    EXPECT_EQ(write.bufferSize.X, 80);
    EXPECT_EQ(write.bufferSize.Y, 25);
    EXPECT_EQ(write.bufferCoord.X, 0);
    EXPECT_EQ(write.bufferCoord.Y, 0);
    EXPECT_EQ(write.region.Left, 0);
    EXPECT_EQ(write.region.Top, 0);
    EXPECT_EQ(write.region.Right, 79);
    EXPECT_EQ(write.region.Bottom, 24);
    ASSERT_EQ(write.cells.size(), 2000u);
    for (int i = 0; i < 80 * 25; ++i) {
        ASSERT_EQ(write.cells[i].Char.UnicodeChar, 0x2500 + i) << "cell " << i;
        ASSERT_EQ(write.cells[i].Attributes, i & 0xFF) << "cell " << i;
    }
    EXPECT_EQ(recorded.activations, std::vector<HANDLE>{drawn->handle});
    // The pointers change places; the pictures stay where they were.
    EXPECT_EQ(console.back, other);
    EXPECT_EQ(console.front, drawn);
    EXPECT_EQ(console.front->cells[7].Char.UnicodeChar, 0x2507);
}

TEST(Console, PresentsWithoutDrawingShowTheTwoBuffersInTurn) {
    scripted::Reset();
    Console console;
    const HANDLE first = console.back->handle;
    const HANDLE second = console.front->handle;
    const int marked = 3 + 2 * 80;
    console.back->cells[marked].Char.UnicodeChar = L'A';
    console.back->cells[marked].Attributes = 0x1F;
    console.Present();
    console.Present();
    console.Present();

    const scripted::Platform& recorded = scripted::Recorded();
    EXPECT_EQ(recorded.activations, (std::vector<HANDLE>{first, second, first}));
    ASSERT_EQ(recorded.writes.size(), 3u);
    const HANDLE expectedHandles[] = {first, second, first};
    const bool showsMark[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded.writes[i].handle, expectedHandles[i]);
        EXPECT_EQ(recorded.writes[i].cells[marked].Char.UnicodeChar == L'A', showsMark[i]);
    }
}

TEST(Console, PresentExchangesEvenWhenTheCallsFail) {
    scripted::Reset();
    scripted::Recorded().outputCallsFail = true;
    Console console;
    ScreenBuffer* const drawn = console.back;
    console.Present();
    EXPECT_EQ(console.front, drawn);
    console.Present();
    EXPECT_EQ(console.back, drawn);
    EXPECT_EQ(scripted::Recorded().activations,
              (std::vector<HANDLE>{scripted::Recorded().created[0], scripted::Recorded().created[1]}));
}

TEST(ConsoleControlHandler, PutsTheInputModeBackAndHandlesOnlyTheCloseEvent) {
    struct Case {
        DWORD event;
        BOOL handled;
    };
    const Case cases[] = {
        {0, FALSE},  // Ctrl+C
        {1, FALSE},  // Ctrl+Break
        {2, TRUE},   // the console window closes
        {5, FALSE},  // log-off
        {6, FALSE},  // shutdown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event);
        scripted::Reset();
        {
            const Console console;
            const std::size_t before = scripted::Recorded().calls.size();
            EXPECT_EQ(ConsoleControlHandler(c.event), c.handled);
            EXPECT_EQ(CallsFrom(before), (Calls{"GetStdHandle", "SetConsoleMode"}));
            EXPECT_EQ(scripted::Recorded().consoleMode, scripted::kFoundInputMode);
        }
        // Once the Console is gone there is no mode of its to put back.
        const std::size_t after = scripted::Recorded().calls.size();
        EXPECT_EQ(ConsoleControlHandler(c.event), c.handled);
        EXPECT_EQ(CallsFrom(after), Calls{});
    }
}

// In the child: nothing catches a failed allocation, as in the program.
void MakeScreenBuffer(std::int32_t width, std::int32_t height) noexcept {
    const ScreenBuffer buffer(width, height);
}

TEST(ScreenBufferDeathTest, CellsBeyondThirtyTwoBitsOfBytesEndTheProgram) {
    // 2^30 cells are 2^32 bytes: one more than 32 bits hold. The end is the
    // failed allocation's, not a crash on a shorter array.
    EXPECT_DEATH(MakeScreenBuffer(65536, 16384), "std::bad_a");
    EXPECT_DEATH(MakeScreenBuffer(-1, 25), "std::bad_a");
}

}  // namespace
