// The gridhost module as scripts meet it: found after the game's own files,
// nothing visible until required, its functions over the Console's state,
// their argument checks, DrawText's cells, the clock and UseKeys.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/api/key_names.h"
#include "script/gridhost_module.h"
#include "tests/script/environment_fixture.h"
#include "tests/support/scripted_platform.h"

namespace {

// Checks the gridhost module from Lua: each test runs small chunks in the fixture's state and
// compares their results or error text. SetUp installs the module, but it takes effect only when a
// chunk requires it, so most tests begin by storing it in the global g, which later chunks share.
// Input tests write the Console's key state directly instead of polling, drawing tests read the
// back cells, and the rest look at the calls, counter and key lists of the scripted platform.
class GridhostModule : public ScriptEnvironment {
protected:
    void SetUp() override {
        // Goes first, because it creates the Lua state and the console that the module is
        // installed on.
        ScriptEnvironment::SetUp();
        InstallGridhostModule(L, console.get());
    }
    int Calls(const std::string& name) const {
        const std::vector<std::string>& calls = scripted::Recorded().calls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
};

// The globals' names, sorted, and what package.loaders holds.
const char kWhatAGameSees[] = R"(
local names = {}
for name in pairs(_G) do names[#names + 1] = name end
table.sort(names)
local last = package.loaders[#package.loaders]
return table.concat(names, " "), #package.loaders, debug.getinfo(last).what
)";

TEST_F(GridhostModule, FoundAfterTheGamesOwnFilesAndNothingShowsUntilRequired) {
    const std::string before = Results(kWhatAGameSees);
    // The names are joined by spaces, so the first comma ends their list. What follows shows four
    // searchers, as many as Lua 5.1 has itself, with a C function as the last.
    EXPECT_EQ(before.substr(before.find(',')), ",4,C");
    EXPECT_FALSE(console->keys.wanted);
    // Counts cannot be negative, so a sum of 0 means that none of the three was called.
    EXPECT_EQ(Calls("ReportEveryKey") + Calls("QueryPerformanceCounter") + Calls("QueryPerformanceFrequency"), 0);

    // pairs visits a table in no fixed order, so the names are sorted before they are compared.
    // The two comparisons at the end show that a second require gives the same table.
    EXPECT_EQ(Results("local g = require('gridhost')\n"
                      "local names = {} for name, f in pairs(g) do names[#names + 1] = name .. ':' .. type(f) end\n"
                      "table.sort(names)\n"
                      "return table.concat(names, ' '), package.loaded.gridhost == g, require('gridhost') == g"),
              "DrawText:function GetTime:function GetTypedText:function GetWheel:function "
              "IsKeyDown:function IsKeyPressed:function IsMiddleMousePressed:function UseKeys:function,true,true");
    EXPECT_EQ(Results(kWhatAGameSees), before) << "no global added, the searchers as many";
    EXPECT_TRUE(console->keys.wanted);
    // Still one call, although the module has been required twice.
    EXPECT_EQ(Calls("ReportEveryKey"), 1);
    // Other modules are looked for as ever, and fail with the same message.
    EXPECT_NE(Results("return require('nosuchmodule')").find("module 'nosuchmodule' not found:"), std::string::npos);
}

TEST_F(GridhostModule, AGamesOwnGridhostLuaWins) {
    // A plain string takes the module's place, so the result shows which of the two was found.
    WriteFile("gridhost.lua", "return 'the game\\'s own'");
    EXPECT_EQ(Results("return require('gridhost')"), "the game's own");
    // The built-in module was never loaded, so the console was not asked to follow the keys.
    EXPECT_FALSE(console->keys.wanted);
    EXPECT_EQ(Calls("ReportEveryKey"), 0);
}

TEST_F(GridhostModule, KeysAnswerFromTheLatestPollEnterAndEscapeAsTheirHostFunctions) {
    ASSERT_EQ(Run("g = require('gridhost')"), "");
    // The second argument is the length of the name.
    const int a = KeyOfName("a", 1);
    const int up = KeyOfName("up", 2);
    // A key is pressed when it is down now and was not down before. Here "a" is only in down, "up"
    // is in both and "f1" only in prevDown, so "a" is pressed and down, "up" is down only, and
    // "f1" is neither.
    console->keys.down.Set(a, true);            // just pressed
    console->keys.down.Set(up, true);           // held
    console->keys.prevDown.Set(up, true);
    console->keys.prevDown.Set(KeyOfName("f1", 2), true);  // just let go
    // Enter and Escape have flags of their own in the Console, outside keys. Enter is newly down;
    // Escape was down before too, so it counts as held and not as pressed.
    console->enterDown = true;
    console->escapeDown = true;
    console->prevEscapeDown = true;
    EXPECT_EQ(Results("return g.IsKeyPressed('a'), g.IsKeyDown('a'), g.IsKeyPressed('up'), g.IsKeyDown('up'), "
                      "g.IsKeyPressed('f1'), g.IsKeyDown('f1'), g.IsKeyDown('z')"),
              "true,true,false,true,false,false,false");
    EXPECT_EQ(Results("return g.IsKeyPressed('enter'), IsEnterPressed(), g.IsKeyDown('enter'), "
                      "g.IsKeyPressed('escape'), IsEscapePressed(), g.IsKeyDown('escape')"),
              "true,true,true,false,false,true");
    // The two bytes after the h are one character in UTF-8 and must come back unchanged. The text
    // is asked for twice below, to show that reading does not use it up.
    console->keys.text = "h\xc3\xa9";
    console->keys.wheel = -2;
    console->keys.middleDown = true;
    EXPECT_EQ(Results("return g.GetTypedText(), g.GetTypedText(), g.GetWheel(), g.IsMiddleMousePressed()"),
              "h\xc3\xa9,h\xc3\xa9,-2,true");
    // Every name of the guide's table is known, and only those set are down.
    const std::vector<std::string> down = {"enter", "escape", "a", "up"};
    for (const KeyName& key : kKeyNames) {
        // f1 is expected to be up, since only its previous state was set.
        const bool expected = std::find(down.begin(), down.end(), key.name) != down.end();
        EXPECT_EQ(Results(std::string("return g.IsKeyDown('") + key.name + "')"), expected ? "true" : "false")
            << key.name;
    }
}

TEST_F(GridhostModule, ArgumentsAreCheckedInOrderAndAnUnknownNameSaysWhereTheNamesAre) {
    ASSERT_EQ(Run("g = require('gridhost')"), "");
    const char* const kListed = "the names are in the script guide, under \"Key names\"";
    // Where two arguments are wrong, the first is reported: DrawText(1, 1, nil, 'x', 0) names #3,
    // although 'x' is no number either. 'Up' fails because key names are case-sensitive. Errors
    // within the list given to UseKeys also tell the position, counted from 1.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"g.IsKeyPressed('Up')", "bad argument #1 to 'IsKeyPressed' (unknown key name \"Up\"; " + std::string(kListed) + ")"},
        {"g.IsKeyDown('a b')", "bad argument #1 to 'IsKeyDown' (unknown key name \"a b\"; " + std::string(kListed) + ")"},
        {"g.IsKeyDown()", "bad argument #1 to 'IsKeyDown' (string expected, got no value)"},
        {"g.IsKeyPressed({})", "bad argument #1 to 'IsKeyPressed' (string expected, got table)"},
        {"g.DrawText(nil, 1, 2, 'x', 0)", "bad argument #1 to 'DrawText' (number expected, got nil)"},
        {"g.DrawText(1, 1, nil, 'x', 0)", "bad argument #3 to 'DrawText' (string expected, got nil)"},
        {"g.DrawText(1, 1, 'x', 15)", "bad argument #5 to 'DrawText' (number expected, got no value)"},
        {"g.UseKeys('up')", "bad argument #1 to 'UseKeys' (table expected, got string)"},
        {"g.UseKeys{'up', 7}", "bad argument #1 to 'UseKeys' (key names expected, got number at [2])"},
        {"g.UseKeys{'up', 'jump'}", "bad argument #1 to 'UseKeys' (unknown key name \"jump\" at [2]; " + std::string(kListed) + ")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string("local x = ") + c.call), "cases.lua:1: " + c.error) << c.call;
    }
    // A number is a name's text, as for any string argument.
    EXPECT_EQ(Results("return g.IsKeyDown(1)"), "false");
}

TEST_F(GridhostModule, DrawTextPaintsCodePage437GlyphsClippedAtTheEdgeAndSaysHowManyCells) {
    // Clear leaves blanks in the back cells, which the cases that expect a space rely on.
    ASSERT_EQ(Run("g = require('gridhost') Clear()"), "");
    // The cases share one screen and run in order: the one with row 0 expects the "Hi" of the
    // first case to be untouched. In the clipped cases the text starts outside and only what falls
    // within is counted: from column -1, a and b fall on -1 and 0, and c lands on column 1. A
    // broken UTF-8 sequence takes one cell, so the two bytes before the z become a single '?'.
    const struct {
        const char* call;
        const char* painted;
        int column;          // 1-based, where the check starts
        int row;
        std::vector<WCHAR> units;
    } cases[] = {
        {"g.DrawText(1, 1, 'Hi', 15, 1)", "2", 1, 1, {L'H', L'i'}},
        // Characters of the code page as its glyphs, also its pictures of
        // the control codes; others, and bytes that are no UTF-8, as '?'.
        {"g.DrawText(1, 2, '\\195\\169\\226\\150\\136\\226\\152\\186\\226\\130\\172\\255\\226\\130z', 7, 0)", "7", 1, 2,
         {0x00E9, 0x2588, 1, L'?', L'?', L'?', L'z'}},
        {"g.DrawText(2.5, 3, 12, 7, 0)", "2", 2, 3, {L'1', L'2'}},  // 2.5 rounds to 2; a number is its text
        {"g.DrawText(79, 4, 'abc', 7, 0)", "2", 79, 4, {L'a', L'b'}},
        {"g.DrawText(-1, 5, 'abc', 7, 0)", "1", 1, 5, {L'c', L' '}},
        {"g.DrawText(1, 0, 'abc', 7, 0)", "0", 1, 1, {L'H', L'i'}},
        {"g.DrawText(1, 26, 'abc', 7, 0)", "0", 1, 25, {L' '}},
        {"g.DrawText(-2147483648, 6, 'abc', 7, 0)", "0", 1, 6, {L' '}},
        {"g.DrawText('3', 7, '', 7, 0)", "0", 3, 7, {L' '}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Results(std::string("return ") + c.call), c.painted) << c.call;
        const std::vector<Cell> cells = BackCells();
        for (std::size_t i = 0; i < c.units.size(); ++i) {
            // Cells lie row by row, 80 to a row, counted from 0: column 79 of row 4 is cell 3 * 80
            // + 78 = 318.
            EXPECT_EQ(cells[(c.row - 1) * 80 + c.column - 1 + i].Char.UnicodeChar, c.units[i]) << c.call << " cell " << i;
        }
    }
    // The foreground takes the low four bits and the background the next four, so 15 on 1 gives 15
    // + 1 * 16 = 31.
    EXPECT_EQ(BackCells()[0].Attributes, 15 + 16);
}

TEST_F(GridhostModule, GetTimeCountsSecondsOnTheCounterFromTheFirstRequire) {
    std::int64_t now = 5'000'000'000;
    // Captured by reference, so that raising now below moves the clock the module reads.
    scripted::Recorded().counter = [&now] { return now; };
    // The first require fixes the zero of the clock at the counter's value of that moment, not at
    // 0.
    ASSERT_EQ(Run("g = require('gridhost')"), "");
    now += 1'500'000'000;
    EXPECT_EQ(Results("return g.GetTime()"), "1.5");
    now += 250'000'000;
    // Clearing the package.loaded entry makes require load the module anew. The clock keeps its
    // first zero: 1.5 + 0.25 gives 1.75, where a fresh start would give 0.
    EXPECT_EQ(Results("package.loaded.gridhost = nil local again = require('gridhost') return again.GetTime()"), "1.75");
}

TEST_F(GridhostModule, UseKeysTellsThePlatformEachNameOnce) {
    ASSERT_EQ(Run("g = require('gridhost') g.UseKeys{'up', 'a', 'text', 'up', 'space'} g.UseKeys{}"), "");
    // One entry for each call, its names joined by spaces in the order first given; the second
    // 'up' is dropped. An empty table is passed on too, as an empty string.
    EXPECT_EQ(scripted::Recorded().touchKeys, (std::vector<std::string>{"up a text space", ""}));
}

}  // namespace
