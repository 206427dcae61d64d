// Each example played through RunHost over the scripted platform for a few
// hundred updates: the input a player would give, what the picture shows
// for it, no error box, and the run ending when the example says it does.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/input_records.h"
#include "tests/support/scripted_runs.h"

namespace {

using namespace records;

constexpr WCHAR kFullBlock = 0x2588;
constexpr WCHAR kSmallSquare = 0x25A0;
constexpr WCHAR kMiddleDot = 0x00B7;

using Input = std::map<int, std::vector<INPUT_RECORD>>;

// A press and release of a key, at `pass` and the pass after.
void Key(Input& input, int pass, WORD key) {
    input[pass].push_back(KeyRecord(key, true));
    input[pass + 1].push_back(KeyRecord(key, false));
}

// A button (the left one unless told) down over the 0-based cell x, y at
// `pass`, up again at the next.
void Click(Input& input, int pass, SHORT x, SHORT y, DWORD button = kLeft) {
    input[pass].push_back(MouseRecord(x, y, button, MOUSE_MOVED));
    input[pass + 1].push_back(MouseRecord(x, y, 0, 0));
}

class Examples : public ::testing::Test {
protected:
    void SetUp() override { scripted::Reset(); }

    // Runs examples/<name> from its folder, queueing `input` at its passes.
    // `react(pass)` runs as each pass begins, before its input is queued:
    // it may read the picture shown so far and add input for that pass.
    // A game that writes files plays from a copy of the examples in `copy`.
    scriptedruns::SteppedRun Play(const char* name, const std::function<void(int pass)>& react, int passLimit,
                             const ScratchDirectory* copy = nullptr) {
        const char* source = std::getenv("GRIDHOST_SOURCE_DIR");
        EXPECT_NE(source, nullptr);
        std::filesystem::path examples = std::filesystem::path(source ? source : ".") / "examples";
        if (copy != nullptr) {
            std::filesystem::copy(examples, copy->Path(), std::filesystem::copy_options::recursive);
            examples = copy->Path();
        }
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(examples / name);
        const scriptedruns::SteppedRun run = scriptedruns::RunStepped(
            [&](int pass) {
                shownBefore[pass] = scripted::Recorded().writes.size();
                react(pass);
                const auto queued = input.find(pass);
                if (queued != input.end()) {
                    for (const INPUT_RECORD& record : queued->second) {
                        scripted::Recorded().input.push_back(record);
                    }
                }
            },
            passLimit);
        std::filesystem::current_path(previous);
        for (const scripted::MessageBoxShown& box : scripted::Recorded().boxes) {
            ADD_FAILURE() << box.caption << " " << box.text;
        }
        return run;
    }

    // The picture on the screen as pass `pass` began.
    const std::vector<CHAR_INFO>& CellsAt(int pass) {
        const size_t shown = shownBefore.at(pass);
        EXPECT_GT(shown, 0u) << "nothing shown before pass " << pass;
        static const std::vector<CHAR_INFO> none(2000, CHAR_INFO{});
        return shown > 0 ? scripted::Recorded().writes[shown - 1].cells : none;
    }
    WCHAR CodeAt(int pass, int x, int y) { return CellsAt(pass)[y * 80 + x].Char.UnicodeChar; }
    std::vector<std::string> RowsAt(int pass) { return scriptedruns::PictureRows(CellsAt(pass)); }
    // The first row of the picture at `pass` that contains `label`.
    std::string RowWith(int pass, const std::string& label) {
        for (const std::string& row : RowsAt(pass)) {
            if (row.find(label) != std::string::npos) {
                return row;
            }
        }
        ADD_FAILURE() << "no row with \"" << label << "\" at pass " << pass;
        return "";
    }
    // Clicks the on-screen button labelled `label` in row `y` of the picture.
    void ClickLabel(int pass, int y, const std::string& label) {
        const size_t x = RowsAt(pass - 1)[y].find(label);
        ASSERT_NE(x, std::string::npos) << label << " not on row " << y;
        Click(input, pass, static_cast<SHORT>(x), static_cast<SHORT>(y));
    }

    Input input;
    std::map<int, size_t> shownBefore;
};

TEST_F(Examples, LifePaintsErasesRunsClearsAndQuitsOnEscape) {
    // Drag a line of five cells along screen row 16 (0-based), then erase
    // its middle with the right button.
    for (SHORT i = 0; i < 5; ++i) {
        input[5 + i].push_back(MouseRecord(50 + i, 16, kLeft, MOUSE_MOVED));
    }
    input[10].push_back(MouseRecord(54, 16, 0, 0));
    input[12].push_back(MouseRecord(52, 16, kRight, MOUSE_MOVED));
    input[13].push_back(MouseRecord(52, 16, 0, 0));
    Key(input, 20, VK_RETURN);
    const int escape = 300;
    input[escape].push_back(KeyRecord(VK_ESCAPE, true));

    const scriptedruns::SteppedRun run = Play(
        "life", [&](int pass) { if (pass == 150) ClickLabel(pass, 0, "Clear"); }, escape + 10);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.passes, escape);
    for (int x : {50, 51, 53, 54}) {
        EXPECT_EQ(CodeAt(15, x, 16), kFullBlock) << "painted cell " << x;
    }
    EXPECT_NE(CodeAt(15, 52, 16), kFullBlock) << "erased cell";
    EXPECT_NE(RowsAt(15)[0].find("gen 0 "), std::string::npos) << RowsAt(15)[0];
    // Running: the generations count up and the picture changes.
    EXPECT_EQ(RowsAt(80)[0].find("gen 0 "), std::string::npos) << RowsAt(80)[0];
    EXPECT_NE(RowsAt(80), RowsAt(100));
    // Cleared: the board is empty and stays so (the mouse is on the top line).
    EXPECT_NE(RowsAt(160)[0].find("pop 0 "), std::string::npos) << RowsAt(160)[0];
    for (int pass : {160, 290}) {
        for (int y = 1; y < 24; ++y) {
            EXPECT_EQ(RowsAt(pass)[y], std::string(80, ' ')) << "row " << y << " at pass " << pass;
        }
    }
}

// The generation count shown on Life's top line, -1 when it is not there.
int GenerationOnTopLine(const std::string& topLine) {
    const size_t at = topLine.find("gen ");
    return at == std::string::npos ? -1 : std::atoi(topLine.c_str() + at + 4);
}

TEST_F(Examples, LifeRunsAsManyGenerationsASecondAsItsSpeedLabelSays) {
    // From the starting speed (10/s), `clicks` clicks of `button` give `label`.
    struct Case {
        int clicks;
        const char* button;
        int label;
    };
    const Case cases[] = {
        {3, "-", 1}, {2, "-", 2}, {1, "-", 5}, {0, "+", 10}, {1, "+", 20}, {2, "+", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.label) + "/s");
        scripted::Reset();
        input.clear();
        shownBefore.clear();
        // Every pass is one update of 0.02 s of the counter; a window of
        // about 200 generations makes one generation more or less 0.5 %.
        const int start = 40;
        const int window = 10000 / c.label;
        const int escape = start + window + 2;
        Key(input, 30, VK_RETURN);
        input[escape].push_back(KeyRecord(VK_ESCAPE, true));
        int startGeneration = -1;
        int endGeneration = -1;
        const scriptedruns::SteppedRun run = Play(
            "life",
            [&](int pass) {
                if (pass >= 10 && pass < 10 + 4 * c.clicks && (pass - 10) % 4 == 0) {
                    ClickLabel(pass, 0, c.button);
                }
                if (pass == start) {
                    startGeneration = GenerationOnTopLine(RowsAt(pass)[0]);
                } else if (pass == start + window) {
                    endGeneration = GenerationOnTopLine(RowsAt(pass)[0]);
                }
            },
            escape + 10);

        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.passes, escape);
        EXPECT_NE(RowsAt(start)[0].find(" " + std::to_string(c.label) + "/s"), std::string::npos)
            << RowsAt(start)[0];
        ASSERT_GE(startGeneration, 0);
        ASSERT_GE(endGeneration, 0);
        const double seconds = window * 0.02;
        const double rate = (endGeneration - startGeneration) / seconds;
        EXPECT_NEAR(rate, c.label, 0.02 * c.label);
    }
}

// The 0-based screen cell of field cell x, y (1-based) of the medium field:
// 16 x 16 cells, two columns each, centred below the top line.
SHORT FieldColumn(int x) { return static_cast<SHORT>(24 + 2 * (x - 1)); }
SHORT FieldRow(int y) { return static_cast<SHORT>(5 + (y - 1)); }

TEST_F(Examples, MinesweeperOpensFlagsStartsAgainAndPlaysToTheEnd) {
    Click(input, 5, FieldColumn(8), FieldRow(8));
    Key(input, 30, VK_RETURN);
    // Then click every cell of the new field in turn: the game must end.
    int pass = 40;
    for (int y = 1; y <= 16; ++y) {
        for (int x = 1; x <= 16; ++x) {
            Click(input, pass, FieldColumn(x), FieldRow(y));
            pass += 2;
        }
    }
    const int escape = pass + 10;
    input[escape].push_back(KeyRecord(VK_ESCAPE, true));

    int flagX = 0;
    int flagY = 0;
    const scriptedruns::SteppedRun run = Play(
        "minesweeper",
        [&](int now) {
            if (now != 12) {
                return;
            }
            // Flag the first cell that is still covered, then unflag it.
            for (int y = 1; y <= 16 && flagX == 0; ++y) {
                for (int x = 1; x <= 16 && flagX == 0; ++x) {
                    if (CodeAt(11, FieldColumn(x), FieldRow(y)) == kSmallSquare) {
                        flagX = x;
                        flagY = y;
                    }
                }
            }
            ASSERT_NE(flagX, 0);
            Click(input, 12, FieldColumn(flagX), FieldRow(flagY), kRight);
            Click(input, 17, FieldColumn(flagX), FieldRow(flagY), kRight);
        },
        escape + 10);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.passes, escape);
    int covered = 0;
    for (int y = 1; y <= 16; ++y) {
        for (int x = 1; x <= 16; ++x) {
            covered += CodeAt(4, FieldColumn(x), FieldRow(y)) == kSmallSquare;
        }
    }
    EXPECT_EQ(covered, 256) << "before the first click";
    EXPECT_NE(RowWith(4, "Click any cell to start"), "");
    // The first cell opened has no mine around it, so its neighbours open too.
    EXPECT_EQ(CodeAt(10, FieldColumn(8), FieldRow(8)), kMiddleDot);
    EXPECT_NE(CodeAt(10, FieldColumn(9), FieldRow(9)), kSmallSquare);
    EXPECT_EQ(CodeAt(16, FieldColumn(flagX), FieldRow(flagY)), L'F');
    EXPECT_NE(RowWith(16, "Mines left: 39"), "");
    EXPECT_EQ(CodeAt(22, FieldColumn(flagX), FieldRow(flagY)), kSmallSquare);
    EXPECT_NE(RowWith(22, "Mines left: 40"), "");
    EXPECT_EQ(CodeAt(35, FieldColumn(8), FieldRow(8)), kSmallSquare) << "a new game";
    const std::vector<std::string> end = RowsAt(escape);
    const std::string status = end[23];
    EXPECT_TRUE(status.find("Boom!") != std::string::npos ||
                status.find("well done") != std::string::npos)
        << status;
}

TEST_F(Examples, InputMonitorShowsWhatTheHostReports) {
    input[5].push_back(MouseRecord(79, 24, 0, MOUSE_MOVED));
    input[10].push_back(MouseRecord(9, 20, kLeft, MOUSE_MOVED));
    input[14].push_back(MouseRecord(9, 20, 0, 0));
    Key(input, 20, VK_RETURN);
    input[25].push_back(MouseRecord(30, 21, 0, MOUSE_MOVED));
    input[30].push_back(MouseRecord(30, 21, kRight, 0));
    input[33].push_back(MouseRecord(30, 21, 0, 0));
    // Escape once, and again too late: no quitting; a third time soon after.
    Key(input, 40, VK_ESCAPE);
    Key(input, 200, VK_ESCAPE);
    input[220].push_back(KeyRecord(VK_ESCAPE, true));

    const scriptedruns::SteppedRun run = Play("input_monitor", [](int) {}, 400);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.passes, 220);
    EXPECT_NE(RowWith(4, "GetCursorPosition()").find("column 1, row 1"), std::string::npos);
    EXPECT_NE(RowWith(8, "GetCursorPosition()").find("column 80, row 25"), std::string::npos);
    EXPECT_EQ(CodeAt(8, 79, 24), L'+') << "the mouse cell";
    EXPECT_NE(RowWith(12, "IsLeftMousePressed()").find(" held "), std::string::npos);
    EXPECT_NE(RowWith(16, "IsLeftMouseClicked()").find(" click "), std::string::npos);
    EXPECT_NE(RowWith(16, "IsLeftMouseClicked()").find("x1"), std::string::npos);
    EXPECT_EQ(CodeAt(28, 9, 20), L'X') << "where the click was";
    EXPECT_NE(RowWith(24, "IsEnterPressed()").find(" press "), std::string::npos);
    EXPECT_NE(RowWith(24, "IsEnterPressed()").find("x1"), std::string::npos);
    EXPECT_NE(RowWith(32, "IsRightMousePressed()").find(" held "), std::string::npos);
    EXPECT_NE(RowWith(36, "IsRightMousePressed()").find(" up "), std::string::npos);
    EXPECT_NE(RowWith(44, "Press Escape again to quit"), "");
    EXPECT_NE(RowWith(210, "IsEscapePressed()").find("x2"), std::string::npos);
    // Each event also went out as a debug line.
    const std::vector<std::string>& debug = scripted::Recorded().debugWrites;
    int enterLines = 0;
    for (const std::string& line : debug) {
        enterLines += line.find("Enter pressed") != std::string::npos;
    }
    EXPECT_EQ(enterLines, 1);
}

// A key going down with the character it types.
INPUT_RECORD Typing(WORD key, WCHAR character) {
    INPUT_RECORD record = KeyRecord(key, true);
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return record;
}

constexpr WORD kYellowOnBlack = 14;

// Snake, played by steering for the diamond as the picture shows it, then
// into the wall; the name typed for the table is kept in the game's folder.
TEST_F(Examples, SnakeEatsDiesAndKeepsTheNameTypedForItsScore) {
    const ScratchDirectory copy;
    const WORD arrows[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
    const int dx[] = {0, 0, -1, 1};
    const int dy[] = {-1, 1, 0, 0};
    int heading = 3;  // the snake starts to the right
    int lastPress = -100;
    std::string phase = "title";
    int quitAt = -1;
    // The diamond falls where os.time()'s seed puts it, and may lie on the
    // way into the wall: the score the game ends with is the one kept.
    int score = -1;
    Key(input, 10, VK_RETURN);
    const auto press = [&](int pass, int direction) {
        Key(input, pass, arrows[direction]);
        heading = direction;
        lastPress = pass;
    };
    const scriptedruns::SteppedRun run = Play(
        "snake",
        [&](int pass) {
            if (pass < 20 || pass - lastPress < 10 || phase == "done") {
                return;
            }
            const std::vector<CHAR_INFO>& cells = CellsAt(pass);
            int headX = -1, headY = -1, appleX = -1, appleY = -1;
            for (int i = 0; i < 2000; ++i) {
                if (cells[i].Char.UnicodeChar == kFullBlock && cells[i].Attributes == kYellowOnBlack && headX < 0) {
                    headX = i % 80;
                    headY = i / 80;
                } else if (cells[i].Char.UnicodeChar == 4) {
                    appleX = i % 80;
                    appleY = i / 80;
                }
            }
            const std::string status = RowsAt(pass)[0];
            if (phase == "title" && status.find("score 10 ") != std::string::npos) {
                phase = "wall";
            }
            if (phase == "name" || RowsAt(pass)[9].find("Type your name") != std::string::npos) {
                if (phase != "name") {
                    phase = "name";
                    const std::size_t at = status.find("score ");
                    score = at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 6);
                    const WCHAR typed[] = {L'A', L'd', L'a'};
                    for (int i = 0; i < 3; ++i) {
                        const WORD key = static_cast<WORD>(typed[i] >= L'a' ? typed[i] - L'a' + L'A' : typed[i]);
                        input[pass + 2 * i].push_back(Typing(key, typed[i]));
                        input[pass + 2 * i + 1].push_back(KeyRecord(key, false));
                    }
                    Key(input, pass + 8, VK_RETURN);
                    quitAt = pass + 30;
                    Key(input, quitAt, VK_ESCAPE);
                    phase = "done";
                }
                return;
            }
            if (headX < 0) {
                return;
            }
            int want = heading;
            if (phase == "wall") {
                want = 0;  // up, into the wall
            } else if (appleX >= 0 && headX / 2 != appleX / 2) {
                want = appleX > headX ? 3 : 2;
            } else if (appleY >= 0 && headY != appleY) {
                want = appleY > headY ? 1 : 0;
            }
            if (dx[want] == -dx[heading] && dy[want] == -dy[heading]) {
                // No turning back: round instead, toward the field's middle.
                want = dx[heading] != 0 ? (headY > 12 ? 0 : 1) : (headX > 40 ? 2 : 3);
            }
            if (want != heading) {
                press(pass, want);
            }
        },
        4000, &copy);

    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_GT(quitAt, 0) << "the name was never asked for";
    EXPECT_EQ(run.passes, quitAt);
    EXPECT_GE(score, 10) << "no diamond was eaten";
    EXPECT_NE(RowWith(quitAt - 2, "1. Ada").find(std::to_string(score)), std::string::npos);
    EXPECT_EQ(ReadFile(copy.Path() + "/snake/highscores.txt"), std::to_string(score) + "\tAda\n");
}

TEST_F(Examples, KeyMonitorShowsEveryKeyTheWheelTheMiddleButtonAndText) {
    input[5].push_back(KeyRecord(VK_UP, true));
    input[5].push_back(Typing('H', L'H'));
    input[6].push_back(KeyRecord('H', false));
    input[6].push_back(Typing(0, 0x00E9));
    input[7].push_back(MouseRecord(3, 3, static_cast<DWORD>(WHEEL_DELTA) << 16, MOUSE_WHEELED));
    input[8].push_back(MouseRecord(3, 3, FROM_LEFT_2ND_BUTTON_PRESSED, 0));
    input[9].push_back(MouseRecord(3, 3, 0, 0));
    input[20].push_back(KeyRecord(VK_UP, false));
    Key(input, 30, VK_ESCAPE);
    Key(input, 40, VK_ESCAPE);

    const scriptedruns::SteppedRun run = Play("key_monitor", [](int) {}, 200);

    // GetTime reads the counter too, which here moves at each read: the
    // picture of a pass may be some updates behind it.
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_LT(run.passes, 60) << "the second Escape did not quit";
    // Up, held, is lit; H, let go, counted; the rest as given.
    EXPECT_NE(RowWith(19, " up ").find(" up        1 "), std::string::npos);
    EXPECT_EQ(CellsAt(19)[9 * 80 + 66].Attributes, 15 + 16 * 2) << "up lit while down";
    EXPECT_EQ(CellsAt(29)[9 * 80 + 66].Attributes, 7) << "up unlit once let go";
    EXPECT_NE(RowWith(19, " h ").find(" h         1 "), std::string::npos);
    EXPECT_NE(RowWith(19, "wheel").find("wheel +1 (last +1)   middle button up, pressed 1"), std::string::npos);
    EXPECT_EQ(CodeAt(19, 1, 17), L'H') << "what was typed";
    EXPECT_EQ(CodeAt(19, 2, 17), 0x00E9);
}

}  // namespace
