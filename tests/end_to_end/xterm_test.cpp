// The built program in a real xterm under a virtual X server: it answers
// the start-up queries as xterm does (device attributes, no keyboard
// protocol), draws, and leaves every mode it set. xterm's log holds every
// byte the program wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "script/code_page_437.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/end_to_end/virtual_display.h"
#include "tests/support/needed_programs.h"

namespace {

TEST(XtermTest, RunsDrawsAndLeavesXtermAsItWas) {
    GRIDHOST_NEEDS("Xvfb", "xterm");
    VirtualDisplay x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    const ScratchDirectory scratch;
    const std::string& directory = scratch.Path();
    WriteFile(directory + "/FilesToLoad.lua",
              "local t = 0\n"
              "function Update(dt) t = t + dt if t > 0.5 then WriteDebug('ran') return true end end\n"
              "function Draw() DrawSquare(2, 2, 'X', Colors.Yellow, Colors.Blue) end\n");
    const std::string inner = "cd '" + directory + "' && " + GridhostProgram() + " 2>err.txt; echo $? > status.txt";
    const std::string status = RunCommand("cd '" + directory + "' && DISPLAY=" + x.display +
                                          " timeout 30 xterm -geometry 90x30 -l -lf xterm.log -e sh -c \"" +
                                          inner + "\"; echo $?");
    ASSERT_EQ(status, "0\n");
    EXPECT_EQ(ReadFile(directory + "/status.txt"), "0\n");
    EXPECT_EQ(ReadFile(directory + "/err.txt"), "ran\n");

    const std::string log = ReadFile(directory + "/xterm.log");
    // xterm knows no keyboard protocol: nothing pushed, nothing popped.
    EXPECT_EQ(log.find("\x1b[>11u"), std::string::npos);
    EXPECT_EQ(log.find("\x1b[<u"), std::string::npos);
    EXPECT_NE(log.find("\x1b[93;104mX"), std::string::npos);
    // Every mode set on the way in is reset on the way out, screen last.
    ASSERT_NE(log.find("\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1003h\x1b[?1006h\x1b[?2004h"), std::string::npos);
    ASSERT_NE(log.rfind("\x1b[?2004l"), std::string::npos);
    const std::string tail = log.substr(log.rfind("\x1b[?2004l"));
    // Nothing is asked on the way out: every answer came long ago, and no
    // mouse report of xterm's may still be on its way.
    EXPECT_EQ(tail, "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?2026l\x1b[?25h\x1b[?1049l");
}

// A cell of xterm's printed screen: the character and whether xterm drew
// it from its line-drawing set.
struct PrintedCell {
    std::uint32_t character;
    bool lineDrawing;
};
using PrintedRow = std::vector<PrintedCell>;

// The screens xterm printed (media copy, printAttributes 1): rows ending in
// CR LF, UTF-8 text, SGR and line-size codes, SO and SI around the cells of
// its line-drawing set. Blanks at the end of a row are left out.
std::vector<std::vector<PrintedRow>> ReadPrintedScreens(const std::string& text, int rows) {
    std::vector<std::vector<PrintedRow>> screens(1);
    PrintedRow row;
    bool lineDrawing = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '#') {
            i += 3;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && (text[i] < 0x40 || text[i] > 0x7e)) {
                ++i;
            }
            ++i;
        } else if (c == 0x0e || c == 0x0f) {
            lineDrawing = c == 0x0e;
            ++i;
        } else if (c == '\r') {
            ++i;
        } else if (c == '\n') {
            if (static_cast<int>(screens.back().size()) == rows) {
                screens.emplace_back();
            }
            screens.back().push_back(row);
            row.clear();
            ++i;
        } else {
            const int length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
            std::uint32_t point = length == 1 ? c : c & (0x3f >> (length - 1));
            for (int k = 1; k < length && i + k < text.size(); ++k) {
                point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
            }
            row.push_back(PrintedCell{point, lineDrawing});
            i += static_cast<std::size_t>(length);
        }
    }
    return screens;
}

std::string Cells(const PrintedRow& row, std::size_t from, std::size_t count, bool lineDrawing) {
    std::string text;
    for (std::size_t i = from; i < from + count && i < row.size(); ++i) {
        text += row[i].lineDrawing == lineDrawing && row[i].character < 0x80 ? static_cast<char>(row[i].character) : '?';
    }
    return text;
}

// The program in xterm under `environment` (its locale), drawing boxes, the
// glyphs of every script byte and a marker in the last column of every row,
// then a message box. The script prints the screen itself (xterm's media
// copy, written to /dev/tty between frames); the box's screen is printed
// from outside until it shows. Every row must keep its 80 cells.
struct PrintedRun {
    std::string log;  // the bytes xterm was sent
    std::vector<PrintedRow> picture;
    std::vector<PrintedRow> box;
};

void RunPrinted(const std::string& directory, const std::string& environment, PrintedRun& run) {
    VirtualDisplay x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    WriteFile(directory + "/FilesToLoad.lua",
              "local frames = 0\n"
              "local function Text(x, y, text)\n"
              "  for i = 1, #text do DrawSquare(x + i - 1, y, text:sub(i, i), Colors.White, Colors.Blue) end\n"
              "end\n"
              "function Update(dt) end\n"
              "function Draw()\n"
              "  Clear()\n"
              "  for y = 1, HEIGHT do DrawSquare(WIDTH, y, 'E', Colors.Yellow, Colors.Black) end\n"
              "  Text(1, 1, '\\218' .. ('\\196'):rep(8) .. '\\191 locale')\n"
              "  Text(1, 2, '\\179 Hi_~az \\179')\n"
              "  Text(1, 3, '\\192' .. ('\\196'):rep(8) .. '\\217')\n"
              "  Text(1, 4, '\\201\\205\\187\\186\\200\\188\\197\\206\\195\\180\\194\\193')\n"
              "  for b = 1, 255 do DrawSquare(1 + (b - 1) % 79, 6 + math.floor((b - 1) / 79), string.char(b), Colors.Gray, Colors.Black) end\n"
              "  frames = frames + 1\n"
              "  if frames == 3 then local tty = io.open('/dev/tty', 'w') tty:write('\\27[i') tty:close() end\n"
              "  if frames == 4 then error('boom') end\n"
              "end\n");
    // Printing goes on until the box's caption is in the printed text
    // (between SGR codes, one a cell).
    WriteFile(directory + "/run.sh",
              GridhostProgram() + " </dev/tty 2>err.txt & pid=$!\n"
              "printed() { sed 's/\\x1b\\[[0-9;-]*m//g' printed.txt 2>/dev/null | grep -q \"$1\"; }\n"
              "i=0\n"
              "until printed locale || [ $i -gt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
              "sleep 0.3\n"
              "until printed 'Lua error' || [ $i -gt 200 ]; do printf '\\033[i' >/dev/tty; sleep 0.2; i=$((i+1)); done\n"
              "kill $pid; wait $pid\n");
    const std::string status = RunCommand(
        "cd '" + directory + "' && " + environment + " DISPLAY=" + x.display +
        " timeout 60 xterm -geometry 80x25 -l -lf xterm.log"
        " -xrm 'XTerm*printerCommand: cat >> " + directory + "/printed.txt' -xrm 'XTerm*printAttributes: 1'"
        " -e sh run.sh; echo $?");
    ASSERT_EQ(status, "0\n");
    run.log = ReadFile(directory + "/xterm.log");
    ASSERT_FALSE(run.log.empty());
    for (const auto& screen : ReadPrintedScreens(ReadFile(directory + "/printed.txt"), 25)) {
        if (screen.size() != 25) {
            continue;
        }
        if (Cells(screen[0], 11, 6, false) == "locale" && run.picture.empty()) {
            run.picture = screen;
        }
        for (const PrintedRow& row : screen) {
            if (Cells(row, 0, row.size(), false).find("Lua error!") != std::string::npos) {
                run.box = screen;
            }
        }
    }
    ASSERT_FALSE(run.picture.empty()) << "the picture was not printed";
    ASSERT_FALSE(run.box.empty()) << "the message box was not printed";
    for (const auto* screen : {&run.picture, &run.box}) {
        for (int y = 0; y < 25; ++y) {
            const PrintedRow& row = (*screen)[static_cast<std::size_t>(y)];
            ASSERT_EQ(row.size(), 80u) << "row " << y + 1 << " of the " << (screen == &run.box ? "box" : "picture");
            EXPECT_EQ(Cells(row, 79, 1, false), "E") << "row " << y + 1;
        }
    }
}

// Where script byte `b` (1 to 255) is drawn.
const PrintedCell& ByteCell(const std::vector<PrintedRow>& picture, int b) {
    return picture[static_cast<std::size_t>(5 + (b - 1) / 79)][static_cast<std::size_t>((b - 1) % 79)];
}

// A terminal whose locale is not UTF-8 (xterm in 8-bit mode under LC_ALL=C)
// is sent only what it shows in one cell each: ASCII, its own line-drawing
// set for boxes, stand-ins for the rest.
TEST(XtermTest, InACLocaleGlyphsAreAsciiAndBoxesXtermsLineDrawing) {
    GRIDHOST_NEEDS("Xvfb", "xterm");
    const ScratchDirectory scratch;
    PrintedRun run;
    RunPrinted(scratch.Path(), "LC_ALL=C", run);
    if (HasFatalFailure()) {
        return;
    }
    // Nothing but 7-bit bytes reached the terminal.
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(), [](char c) { return (c & 0x80) != 0; }), 0);
    const std::vector<PrintedRow>& p = run.picture;
    EXPECT_EQ(Cells(p[0], 0, 10, true), "lqqqqqqqqk");
    EXPECT_EQ(Cells(p[1], 0, 1, true) + Cells(p[1], 1, 8, false) + Cells(p[1], 9, 1, true), "x Hi_~az x");
    EXPECT_EQ(Cells(p[2], 0, 10, true), "mqqqqqqqqj");
    // Double lines as the single ones the set has.
    EXPECT_EQ(Cells(p[3], 0, 12, true), "lqkxmjnntuwv");
    // Every other glyph is one printable character.
    for (int b = 1; b < 256; ++b) {
        const std::uint32_t c = ByteCell(p, b).character;
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << b;
    }
    // The box's frame is drawn with the line-drawing set too.
    for (const PrintedRow& row : run.box) {
        const std::string text = Cells(row, 0, row.size(), false);
        const std::size_t caption = text.find(" Lua error! ");
        if (caption != std::string::npos) {
            EXPECT_EQ(Cells(row, caption - 2, 2, true), "lq");
        }
    }
}

// In a Latin-1 locale the upper half goes out as Latin-1: the letters and
// signs code page 437 shares with it show as themselves, boxes as before.
TEST(XtermTest, InALatin1LocaleSharedGlyphsShowAsThemselves) {
    GRIDHOST_NEEDS("Xvfb", "xterm");
    const ScratchDirectory scratch;
    // A Latin-1 locale of our own, from the sources of Debian's locales.
    const std::string locale = "LOCPATH='" + scratch.Path() + "' LC_ALL=en_US.ISO-8859-1";
    RunCommand("localedef -i en_US -f ISO-8859-1 '" + scratch.Path() + "/en_US.ISO-8859-1' 2>/dev/null");
    ASSERT_EQ(RunCommand(locale + " locale charmap 2>/dev/null"), "ISO-8859-1\n")
        << "localedef (Debian package locales) made no Latin-1 locale";
    PrintedRun run;
    RunPrinted(scratch.Path(), locale, run);
    if (HasFatalFailure()) {
        return;
    }
    // No byte of UTF-8's continuations or C1's; Latin-1's upper half.
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(),
                            [](char c) { return (c & 0xE0) == 0x80; }), 0);
    const std::vector<PrintedRow>& p = run.picture;
    int shared = 0;
    for (int b = 128; b < 256; ++b) {
        const WCHAR glyph = CodeUnitOfByte(static_cast<unsigned char>(b));
        if (glyph >= 0xA0 && glyph <= 0xFF) {
            ++shared;
            EXPECT_EQ(ByteCell(p, b).character, glyph) << "byte " << b;
            EXPECT_FALSE(ByteCell(p, b).lineDrawing) << "byte " << b;
        }
    }
    EXPECT_EQ(shared, 53);
    // The control codes' pilcrow and section sign are Latin-1's too.
    EXPECT_EQ(ByteCell(p, 20).character, 0xB6u);
    EXPECT_EQ(ByteCell(p, 21).character, 0xA7u);
    EXPECT_EQ(Cells(p[0], 0, 10, true), "lqqqqqqqqk");
    EXPECT_EQ(Cells(p[3], 0, 12, true), "lqkxmjnntuwv");
}

// xterm, shrunk while the alternate screen is shown, scrolls both screens
// by as much as keeps the alternate screen's cursor in view. The shell's
// screen comes back whole only if the hidden cursor rested on the row of
// the shell's own cursor: lower, lines above the prompt scroll away; higher,
// the lines below the new bottom are cut and the prompt lands on one. What
// the start file prints moves the shell's cursor before the picture.
TEST(XtermTest, ShrinkingTheWindowWhileRunningLeavesTheShellsScreenWhole) {
    GRIDHOST_NEEDS("Xvfb", "xterm");
    struct Case {
        const char* name;
        const char* before;    // what the shell shows before the program
        int printed;           // lines the start file prints
        std::string expected;  // its screen after the program, 20 rows
    };
    const auto lines = [](const char* text, int first, int last) {
        std::string all;
        for (int line = first; line <= last; ++line) {
            all += text + std::to_string(line) + "\n";
        }
        return all;
    };
    const Case cases[] = {
        {"the prompt near the top", "printf '\\033[H\\033[2J'; for i in 1 2 3 4 5; do echo shell line $i; done", 0,
         lines("shell line ", 1, 5) + "after exit\n"},
        {"the prompt on the last row", "i=1; while [ $i -le 40 ]; do echo shell line $i; i=$((i+1)); done", 0,
         lines("shell line ", 23, 40) + "after exit\n"},
        {"the start file printing ten lines below the prompt",
         "printf '\\033[H\\033[2J'; i=1; while [ $i -le 12 ]; do echo shell line $i; i=$((i+1)); done", 10,
         lines("shell line ", 5, 12) + lines("printed ", 1, 10) + "after exit\n"},
    };
    VirtualDisplay x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb (Debian package xvfb) did not start";
    for (const Case& c : cases) {
        const ScratchDirectory scratch;
        const std::string& directory = scratch.Path();
        // A full picture; a file says it is on screen.
        WriteFile(directory + "/FilesToLoad.lua",
                  "for i = 1, " + std::to_string(c.printed) + " do print('printed ' .. i) end\n"
                  "local t = 0\n"
                  "function Update(dt)\n"
                  "  t = t + dt\n"
                  "  if t > 0.5 and t - dt <= 0.5 then io.open('drawn.txt', 'w'):close() end\n"
                  "  if t > 2.5 then return true end\n"
                  "end\n"
                  "function Draw()\n"
                  "  for y = 0, 24 do for x = 0, 79 do DrawSquare(x, y, '#', Colors.Yellow, Colors.Blue) end end\n"
                  "end\n");
        // After the program the shell prints a line, then has xterm print
        // its screen (MC) through the printer command into a file.
        WriteFile(directory + "/inner.sh", std::string(c.before) + "\n"
                  "tty > tty.txt\n" + GridhostProgram() + " 2>err.txt\n"
                  "echo after exit\n"
                  "sleep 0.3; printf '\\033[i'; sleep 1\n");
        const std::string status = RunCommand(
            "cd '" + directory + "' && DISPLAY=" + x.display + " timeout 30 xterm -geometry 80x30 "
            "-xrm 'XTerm*allowWindowOps: true' -xrm 'XTerm*printAttributes: 0' "
            "-xrm 'XTerm*printerCommand: cat > " + directory + "/screen.txt' -e sh inner.sh & "
            "n=0; while [ ! -e '" + directory + "/drawn.txt' ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done; "
            // The window asked to shrink to 20 rows, written to its terminal.
            "printf '\\033[8;20;80t' > \"$(cat '" + directory + "/tty.txt')\"; wait $!; echo $?");
        ASSERT_EQ(status, "0\n") << c.name;
        EXPECT_EQ(ReadFile(directory + "/err.txt"), "") << c.name;
        const std::string screen = ReadFile(directory + "/screen.txt");
        EXPECT_EQ(screen.substr(0, c.expected.size()), c.expected) << c.name << ", xterm shows:\n" << screen;
    }
}

}  // namespace
