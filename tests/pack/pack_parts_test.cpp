// The packer's pure parts: the paths a script names, paths as text and
// GameInfo.txt. What is chosen from a real folder, and what the packages
// hold, is package_test.py's, over the program itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_info.h"
#include "pack/game_files.h"
#include "pack/paths.h"
#include "pack/script_paths.h"

namespace {

std::string Found(const std::string& script) {
    std::string found;
    for (const NamedPath& named : NamedPaths(script)) {
        found += named.path + ":" + std::to_string(named.line) + (named.written ? ":w " : " ");
    }
    return found;
}

TEST(NamedPaths, TheCallsThatTakeAFileNameWithTheirLinesAndWhetherTheyWrite) {
    struct Case {
        const char* script;
        const char* found;
    };
    const Case cases[] = {
        {"LoadFile(\"a.lua\")\ndofile 'b.lua'\nloadfile(\"c.lua\")", "a.lua:1 b.lua:2 c.lua:3 "},
        {"for l in io.lines(\"levels.txt\") do end io.input('in.txt')", "levels.txt:1 in.txt:1 "},
        // The mode decides; none, or one the code computes, reads.
        {"io.open(\"s.txt\", \"w\") io.open('t.txt', \"a+\") io.open(\"u.txt\", \"r+\")", "s.txt:1:w t.txt:1:w u.txt:1:w "},
        {"io.open(\"r.txt\") io.open(\"m.txt\", mode) io.open(\"rb.txt\", \"rb\")", "r.txt:1 m.txt:1 rb.txt:1 "},
        {"io.output(\"o.txt\") os.remove \"gone.txt\"", "o.txt:1:w gone.txt:1:w "},
        {"os.rename(\"a.tmp\", \"a.txt\")\nos.rename(name .. \".tmp\", \"b.txt\")", "a.tmp:1:w a.txt:1:w b.txt:2:w "},
        {"os.rename(f(x), \"c.txt\")", ""},
        // Comments, other strings' text, escapes and names held in variables
        // name nothing here.
        {"-- LoadFile(\"x.lua\")\n--[==[ dofile(\"y.lua\") ]==]\nLoadFile(\"z.lua\")", "z.lua:3 "},
        {"local s = \"dofile('q.lua')\"\nlocal t = [[LoadFile(\"r.lua\")]]", ""},
        {"LoadFile(\"a\\\\b.lua\") LoadFile(SCORE_FILE) io.open(name, \"w\")", ""},
        // A table's field of the same name is the call too; a longer name
        // is another function.
        {"_G.io.open(\"g.txt\", \"w\") myLoadFile(\"n.lua\")", "g.txt:1:w "},
        // An unfinished string or long bracket ends the scan quietly.
        {"LoadFile(\"open", "open:1 "},
        {"x = [==[ never closed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Found(c.script), c.found);
    }
}

TEST(Paths, NormalJoinedAndRelative) {
    const std::pair<const char*, const char*> normal[] = {
        {"a/./b/../c//", "a/c"}, {"/a/../../b", "/b"}, {"../../x", "../../x"}, {"", "."}, {"a/..", "."},
        {"C:/games/../x", "C:/x"}, {"/", "/"},
    };
    for (const auto& c : normal) {
        EXPECT_EQ(NormalPath(c.first), c.second) << c.first;
    }
    EXPECT_EQ(JoinPath("/g/paint", "../common/ui.lua"), "/g/common/ui.lua");
    EXPECT_EQ(JoinPath("/g/paint", "../../../../../../proc/self/environ"), "/proc/self/environ");
    EXPECT_EQ(JoinPath("/g/paint", "/etc/passwd"), "/etc/passwd");
    EXPECT_EQ(RelativePath("/g/common/ui.lua", "/g/paint"), "../common/ui.lua");
    EXPECT_EQ(RelativePath("/g/paint", "/g/paint"), ".");
    EXPECT_TRUE(IsInside("/g/paint/x", "/g/paint"));
    EXPECT_FALSE(IsInside("/g/paint2/x", "/g/paint"));
    EXPECT_TRUE(IsInside("/etc", "/"));
    EXPECT_EQ(ParentPath("/g/paint"), "/g");
    EXPECT_EQ(ParentPath("/g"), "/");
    EXPECT_EQ(ParentPath("C:/g"), "C:/");
}

TEST(PortableNames, WhatEverySystemAPackageGoesToCanHold) {
    for (const char* name : {"board.lua", "Level 1.txt", "caf\xc3\xa9.txt", ".hidden", "console.lua"}) {
        EXPECT_TRUE(IsPortableName(name)) << name;
    }
    for (const char* name : {"what?.txt", "a:b", "back\\slash", "new\nline", "bell\x07", "latin\xe9.txt",
                             "trailing.", "trailing ", "CON", "nul.txt", "con.lua.bak", "Com1.lua", "LPT9"}) {
        EXPECT_FALSE(IsPortableName(name)) << name;
    }
}

TEST(GameInfo, KeysTakenProblemsNamedAndUnknownKeysLeftAlone) {
    const GameInfo info = ParseGameInfo(
        "\xef\xbb\xbf# Brick's own name\n"
        "title = Brick Breaker \xe2\x80\x93 deluxe\r\n"
        "name=brick\n"
        "icon = art/brick.PNG\n"
        "low-power = yes\n"
        "sound = on\n"
        "\n");
    EXPECT_EQ(info.title, "Brick Breaker \xe2\x80\x93 deluxe");
    EXPECT_EQ(info.name, "brick");
    EXPECT_EQ(info.icon, "art/brick.PNG");
    EXPECT_TRUE(info.lowPower);
    EXPECT_FALSE(ParseGameInfo("low-power = no\n").lowPower);
    EXPECT_FALSE(ParseGameInfo("title = Brick\n").lowPower);
    EXPECT_TRUE(info.problems.empty());
    EXPECT_EQ(info.unknown, std::vector<std::string>{"GameInfo.txt:6: sound"});

    struct Case {
        const char* line;
        const char* problem;
    };
    const Case bad[] = {
        {"title = \x1b]0;pwned\x07", "the title must be printable"},
        {"title =", "the title must be printable"},
        {"name = my game", "the name must be"},
        {"name = -rf", "the name must be"},
        {"icon = ../icon.png", "the icon must be"},
        {"icon = .icon.png", "the icon must be"},
        {"icon = icon.exe", "the icon must be"},
        {"just words", "not \"key = value\""},
        {"low-power = on", "low-power is yes or no"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.line);
        const GameInfo parsed = ParseGameInfo(std::string("\n") + c.line + "\n");
        ASSERT_EQ(parsed.problems.size(), 1u);
        EXPECT_EQ(parsed.problems[0].rfind("GameInfo.txt:2: ", 0), 0u) << parsed.problems[0];
        EXPECT_NE(parsed.problems[0].find(c.problem), std::string::npos) << parsed.problems[0];
        EXPECT_TRUE(parsed.title.empty() && parsed.name.empty() && parsed.icon.empty() && !parsed.lowPower);
    }
}

}  // namespace
