// Host functions called by the start file run before the frame loop: their
// drawing waits in the back buffer for the first Present, and the input
// they see is the state before any poll.
#include <string>
#include <vector>

#include "tests/script/environment_fixture.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/input_records.h"
#include "tests/support/scripted_runs.h"

namespace {

TEST(StartFile, DrawingLandsInTheBackBufferThatTheFirstPresentShows) {
    ScratchDirectory scratch;
    scripted::Reset();
    WriteFile("FilesToLoad.lua",
                  "DrawSquare(1, 1, 'S', Colors.White, Colors.DarkRed)\n"
                  "DrawSquare(WIDTH, HEIGHT, 'E', Colors.Yellow, Colors.DarkBlue)\n"
                  "WriteDebug(string.format('start %s %s %s %d %d', "
                  "tostring(IsLeftMousePressed()), tostring(IsEnterPressed()), "
                  "tostring(IsLeftMouseClicked()), GetCursorPosition()))\n"
                  "function Update(dt)\n"
                  "  local x, y = GetCursorPosition()\n"
                  "  WriteDebug(string.format('update %s %s %d %d %.17g', "
                  "tostring(IsLeftMousePressed()), tostring(IsEnterPressed()), x, y, dt))\n"
                  "  return true\n"
                  "end\n"
                  "function Draw() WriteDebug('draw') end\n");
    // Input waiting before the start: only the first poll hands it on.
    scripted::Recorded().input.push_back(
        records::MouseRecord(5, 5, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED));
    scripted::Recorded().input.push_back(records::KeyRecord(VK_RETURN, true));

    const scriptedruns::SteppedRun run = scriptedruns::RunStepped([](int) {}, 10);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.passes, 1);
    EXPECT_TRUE(scripted::Recorded().boxes.empty());
    const std::vector<std::string> expectedDebug = {
        "start false false false 1 1", "\n",
        "update true true 6 6 0.019999999552965164", "\n",
        "draw", "\n",
    };
    EXPECT_EQ(scripted::Recorded().debugWrites, expectedDebug);
    const std::vector<scripted::BufferWrite>& writes = scripted::Recorded().writes;
    ASSERT_EQ(writes.size(), 1u);
    const std::vector<CHAR_INFO>& cells = writes[0].cells;
    ASSERT_EQ(cells.size(), 2000u);
    EXPECT_EQ(cells[0].Char.UnicodeChar, L'S');
    EXPECT_EQ(cells[0].Attributes, 15 + 16 * 4);
    EXPECT_EQ(cells[1999].Char.UnicodeChar, L'E');
    EXPECT_EQ(cells[1999].Attributes, 14 + 16 * 1);
    for (int i = 1; i < 1999; ++i) {
        ASSERT_EQ(cells[i].Char.UnicodeChar, L' ') << "cell " << i;
        ASSERT_EQ(cells[i].Attributes, 0) << "cell " << i;
    }
}

}  // namespace
