// The command line as parsed: what each line asks for, and the one line that
// names a mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLine::Action;

CommandLine Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "gridhost");
    return ParseCommandLine(static_cast<int>(words.size()), words.data());
}

TEST(CommandLine, EachLineAsksForWhatItSays) {
    struct Case {
        std::vector<const char*> words;
        Action action;
        bool watch;
        bool trace;
        const char* gameDir;
        bool lowPower = false;
    };
    const Case cases[] = {
        {{}, Action::Run, false, false, ""},
        {{"mygame"}, Action::Run, false, false, "mygame"},
        {{"mygame/"}, Action::Run, false, false, "mygame/"},
        {{"--watch", "mygame"}, Action::Run, true, false, "mygame"},
        {{"mygame", "--watch"}, Action::Run, true, false, "mygame"},
        {{"--trace"}, Action::Run, false, true, ""},
        {{"--watch", "--trace", "."}, Action::Run, true, true, "."},
        {{"--low-power", "mygame"}, Action::Run, false, false, "mygame", true},
        {{"--watch", "--low-power"}, Action::Run, true, false, "", true},
        {{"--help"}, Action::Help, false, false, ""},
        {{"-h"}, Action::Help, false, false, ""},
        {{"--version"}, Action::Version, false, false, ""},
        // Help wins over the rest of a line that makes sense.
        {{"--version", "--help", "mygame"}, Action::Help, false, false, "mygame"},
        // After "--" a name that begins with a dash is a folder.
        {{"--", "--watch"}, Action::Run, false, false, "--watch"},
        {{"-"}, Action::Run, false, false, "-"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* word : c.words) {
            line += std::string(" ") + word;
        }
        SCOPED_TRACE("gridhost" + line);
        const CommandLine parsed = Parse(c.words);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.watch, c.watch);
        EXPECT_EQ(parsed.trace, c.trace);
        EXPECT_EQ(parsed.gameDir, c.gameDir);
        EXPECT_EQ(parsed.lowPower, c.lowPower);
        EXPECT_EQ(parsed.mistake, "");
    }
}

TEST(CommandLine, AMistakeIsNamedInOneLine) {
    struct Case {
        std::vector<const char*> words;
        const char* mistake;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-w"}, "unknown option '-w'"},
        {{"--watch=mygame"}, "unknown option '--watch=mygame'"},
        // A mistake is not hidden behind --help.
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
        {{"one", "two"}, "more than one game folder: 'one' and 'two'"},
        {{""}, "an empty game folder name"},
        {{"--record"}, "--record needs a file name"},
        {{"--gif="}, "--gif needs a file name"},
        {{"--record", "a", "--replay", "b"}, "--record and --replay do not go together: record a new run, or play one back"},
        {{"--watch", "--record", "a"}, "--watch does not go with --record or --replay"},
        {{"--check", "mygame"}, "--check plays a recording back: it needs --replay FILE"},
        {{"--headless", "--record", "a"}, "--headless plays a recording back: it needs --replay FILE"},
        {{"--png", "last.png"}, "pictures are made of a recorded run: --gif, --png and --cast need --record FILE or --replay FILE"},
        {{"--pack"}, "--pack needs a word after it"},
        {{"--pack", "linux", "g"}, "--pack makes 'web' or 'windows', not 'linux'"},
        {{"--pack", "web"}, "--pack needs the game's folder"},
        {{"--pack", "web", "g", "out", "more"}, "more than one place to pack to: 'out' and 'more'"},
        {{"--pack", "web", "--watch", "g"}, "--watch runs a game; --pack makes a package of it: not both"},
        {{"--pack", "windows", "--zip", "g"}, "--zip goes with --pack web"},
        {{"--zip", "g"}, "--zip goes with --pack web"},
        {{"--templates", "t", "g"}, "--templates goes with --pack"},
        {{"--pack", "windows", "--low-power", "g"}, "--low-power goes with --pack web, or with a game run"},
        {{"g", "out"}, "more than one game folder: 'g' and 'out'"},
        {{"--pack", "windows", "--attract", "run.rec", "g"}, "--attract goes with --pack web"},
        {{"--pack", "web", "--record", "run.rec", "g"}, "--pack makes a package; --record and --replay run the game: not both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mistake);
        const CommandLine parsed = Parse(c.words);
        EXPECT_EQ(parsed.action, Action::Mistake);
        EXPECT_EQ(parsed.mistake, c.mistake);
    }
}

TEST(CommandLine, RecordingsAndPicturesNameTheirFiles) {
    struct Case {
        std::vector<const char*> words;
        RecordingOptions wanted;
        const char* gameDir;
    };
    const Case cases[] = {
        {{"--record", "run.rec", "mygame"}, {"run.rec", "", false, false, "", "", ""}, "mygame"},
        {{"mygame", "--replay=run.rec", "--headless", "--check"}, {"", "run.rec", true, true, "", "", ""}, "mygame"},
        // The name after the option is its file, whatever it looks like.
        {{"--replay", "--odd", "--gif", "a.gif", "--png=b.png", "--cast", "c.cast"},
         {"", "--odd", false, false, "a.gif", "b.png", "c.cast"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        const CommandLine parsed = Parse(c.words);
        ASSERT_EQ(parsed.action, Action::Run) << parsed.mistake;
        const RecordingOptions& got = parsed.recording;
        EXPECT_EQ(got.record, c.wanted.record);
        EXPECT_EQ(got.replay, c.wanted.replay);
        EXPECT_EQ(got.headless, c.wanted.headless);
        EXPECT_EQ(got.check, c.wanted.check);
        EXPECT_EQ(got.gif, c.wanted.gif);
        EXPECT_EQ(got.png, c.wanted.png);
        EXPECT_EQ(got.cast, c.wanted.cast);
        EXPECT_EQ(parsed.gameDir, c.gameDir);
    }
}

TEST(CommandLine, PackTakesAKindAGameFolderAndAPlace) {
    struct Case {
        std::vector<const char*> words;
        const char* kind;
        const char* gameDir;
        const char* out;
        bool zip;
        bool trace;
        const char* templates;
        const char* attract;
        bool lowPower = false;
    };
    const Case cases[] = {
        {{"--pack", "web", "g"}, "web", "g", "", false, false, "", ""},
        {{"--pack", "web", "--low-power", "g"}, "web", "g", "", false, false, "", "", true},
        {{"--pack", "windows", "g", "out.zip"}, "windows", "g", "out.zip", false, false, "", ""},
        {{"g", "site", "--pack", "web", "--zip", "--trace"}, "web", "g", "site", true, true, "", ""},
        {{"--templates", "t", "--pack", "web", "--", "-g"}, "web", "-g", "", false, false, "t", ""},
        {{"--pack", "web", "--attract", "run.rec", "g"}, "web", "g", "", false, false, "", "run.rec"},
        {{"--pack", "web", "--attract", "run.rec", "--low-power", "--trace", "g"}, "web", "g", "", false, true, "",
         "run.rec", true},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(c.words);
        SCOPED_TRACE(parsed.mistake);
        EXPECT_EQ(parsed.action, Action::Pack);
        EXPECT_EQ(parsed.packKind, c.kind);
        EXPECT_EQ(parsed.gameDir, c.gameDir);
        EXPECT_EQ(parsed.packOut, c.out);
        EXPECT_EQ(parsed.zip, c.zip);
        EXPECT_EQ(parsed.trace, c.trace);
        EXPECT_EQ(parsed.templates, c.templates);
        EXPECT_EQ(parsed.lowPower, c.lowPower);
        EXPECT_EQ(parsed.attract, c.attract);
    }
}

TEST(CommandLine, TheUsageNamesTheOptionsAndTheGuide) {
    const std::string usage = UsageText("/where/the/guide.md");
    EXPECT_EQ(usage.rfind("Usage: gridhost [OPTIONS] [GAME_DIR]\n", 0), 0u) << usage;
    for (const char* option : {"--watch", "--trace", "--low-power", "-h, --help", "--version", "--pack web",
                               "--pack windows", "--templates DIR", "--attract FILE", "--record FILE",
                               "--replay FILE", "--headless", "--check", "--gif FILE", "--png FILE", "--cast FILE"}) {
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
    EXPECT_NE(usage.find("FilesToLoad.lua"), std::string::npos);
    EXPECT_NE(usage.find("/where/the/guide.md\n"), std::string::npos);
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
