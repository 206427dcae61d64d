// gridhost --record and --replay, the built program whole: a run recorded
// in tmux as a person plays it (clicks, instant taps, keys, random numbers
// seeded from the clock, a data file, and the gridhost module's keys, held
// and tapped, typed text, the wheel and its clock) replays headless with
// --check; a changed file fails the check naming the first draw that
// differs and the file; a run killed mid-way still replays up to where it
// was cut; what is no recording of this game is refused with a clear word;
// and the recordings of tests/record, made on each platform, replay here.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/end_to_end/tmux_program_run.h"
#include "tests/support/needed_programs.h"

namespace {

// A game that takes from outside everything a recording must carry: the
// clock's seed, random numbers in every Update while it runs, the date on
// show, a data file, the mouse, Enter and Escape, and from the gridhost
// module every key, typed text, the wheel, the middle button and the
// clock, each reading of it shown to the last digit.
constexpr char kStartFile[] = "LoadFile(\"game.lua\")\n";
constexpr char kGame[] = R"(
local gridhost = require("gridhost")
local presses, held, typed, wheel, middles, middleWas, readAt = {}, 0, "", 0, 0, false, 0
for _, name in ipairs({"up", "right", "space", "h"}) do presses[name] = 0 end
math.randomseed(os.time())
local level = io.open("level.txt"):read("*l")
local dots, marks, running, steps = {}, {}, false, 0
for i = 1, 40 do dots[i] = {math.random(1, WIDTH), math.random(3, HEIGHT)} end
function Update(dt)
  if IsEscapePressed() then return true end
  if IsEnterPressed() then running = not running end
  if IsLeftMouseClicked() then
    local x, y = GetCursorPosition()
    marks[#marks + 1] = {x, y}
  end
  if running then
    steps = steps + 1
    for _, d in ipairs(dots) do
      d[1] = math.max(1, math.min(WIDTH, d[1] + math.random(-1, 1)))
      d[2] = math.max(3, math.min(HEIGHT, d[2] + math.random(-1, 1)))
    end
  end
  for name, count in pairs(presses) do
    if gridhost.IsKeyPressed(name) then presses[name] = count + 1 end
  end
  if gridhost.IsKeyDown("up") then held = held + 1 end
  typed = typed .. gridhost.GetTypedText()
  wheel = wheel + gridhost.GetWheel()
  local middle = gridhost.IsMiddleMousePressed()
  if middle and not middleWas then middles = middles + 1 end
  middleWas, readAt = middle, gridhost.GetTime()
end
function Draw()
  Clear()
  local top = string.format("%s %s steps %d marks %d", level, os.date("%H:%M:%S"), steps, #marks)
  for i = 1, #top do DrawSquare(i, 1, top:sub(i, i), Colors.White, Colors.DarkBlue) end
  for _, d in ipairs(dots) do DrawSquare(d[1], d[2], "o", Colors.Green, Colors.Black) end
  for _, m in ipairs(marks) do DrawSquare(m[1], m[2], "X", Colors.Yellow, Colors.Red) end
  gridhost.DrawText(1, 2, string.format("up %d/%d right %d space %d h %d [%s] wheel %d middle %d at %.9f %.9f",
    presses.up, held, presses.right, presses.space, presses.h, typed, wheel, middles, readAt, gridhost.GetTime()),
    Colors.Teal, Colors.Black)
end
)";

struct Outcome {
    int status;
    std::string said;
};

// The program run to its end in `directory` with `arguments`, no terminal.
Outcome RunProgram(const std::string& directory, const std::string& arguments) {
    const std::string output =
        RunCommand("cd '" + directory + "' && " + GridhostProgram() + " " + arguments + " </dev/null 2>&1; echo \"status=$?\"");
    const std::size_t at = output.rfind("status=");
    return {at == std::string::npos ? -1 : std::stoi(output.substr(at + 7)), output.substr(0, at)};
}

// Records the game in tmux, played as a person plays it.
void RecordAGame(ScratchDirectory& scratch, const std::string& recording) {
    WriteFile(scratch.Path() + "/FilesToLoad.lua", kStartFile);
    WriteFile(scratch.Path() + "/game.lua", kGame);
    WriteFile(scratch.Path() + "/level.txt", "Level-1\n");
    TmuxPane pane(scratch.Path(), GridhostProgram() + " --record " + recording, 90, 30);
    ASSERT_TRUE(pane.WaitForText("Level-1"));
    // A click held a moment, an instant tap, Enter, a run of random steps,
    // Enter again, a click while paused, and Escape.
    pane.SendBytes("\x1b[<0;11;6M");
    usleep(100000);
    pane.SendBytes("\x1b[<0;11;6m");
    ASSERT_TRUE(pane.WaitForText("marks 1"));
    pane.SendBytes("\x1b[<0;30;9M\x1b[<0;30;9m");
    ASSERT_TRUE(pane.WaitForText("marks 2"));
    pane.SendKeys("Enter");
    usleep(600000);
    pane.SendKeys("Enter");
    pane.SendBytes("\x1b[<0;50;12M\x1b[<0;50;12m");
    ASSERT_TRUE(pane.WaitForText("marks 3"));
    // Keys: two taps of an arrow, Up held as a terminal repeats it, Space,
    // text typed with Shift, two notches of the wheel and a middle click.
    pane.SendKeys("Right");
    usleep(150000);
    pane.SendKeys("Right");
    for (int i = 0; i < 12; ++i) {
        pane.SendKeys("Up");
        usleep(35000);
    }
    pane.SendKeys("Space");
    // Apart as a person types them: on a loaded machine two send-keys
    // can land within a few milliseconds, where no fingers could.
    usleep(150000);
    pane.SendKeys("-l 'Hi There'");
    pane.SendBytes("\x1b[<64;20;10M");
    usleep(60000);
    pane.SendBytes("\x1b[<64;20;10M\x1b[<1;20;10M");
    usleep(80000);
    pane.SendBytes("\x1b[<1;20;10m");
    ASSERT_TRUE(pane.WaitForText("[ Hi There] wheel 2 middle 1")) << pane.Capture();
    // Each arrow tap is a press. Space and the text's own space, and the
    // text's H and h, came closer than anyone types; where the bytes fall
    // against the reads decides whether each pair is one press or two, so
    // either is right, but none is not: the replay must then show the same.
    ASSERT_TRUE(pane.WaitForText("right 2 space ")) << pane.Capture();
    // A press in doubt is decided once no repeat can follow it.
    usleep(500000);
    const std::string row = pane.Capture();
    int space = -1;
    int h = -1;
    ASSERT_EQ(std::sscanf(row.c_str() + row.find("right 2 space "), "right 2 space %d h %d", &space, &h), 2) << row;
    EXPECT_TRUE(space == 1 || space == 2) << row;
    EXPECT_TRUE(h == 1 || h == 2) << row;
    pane.SendKeys("Escape");
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 0);
}

TEST(Recording, ARunRecordedInTmuxReplaysExactlyAndAChangedFileIsNamed) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    const std::string recording = scratch.Path() + "/run.rec";
    RecordAGame(scratch, recording);
    if (HasFatalFailure()) {
        return;
    }
    const Outcome same = RunProgram(scratch.Path(), "--replay run.rec --headless --check");
    EXPECT_EQ(same.status, 0) << same.said;
    EXPECT_NE(same.said.find("the replay matches the recording"), std::string::npos) << same.said;

    // The marks look different: every draw after the first click differs,
    // not those before it.
    std::string changed = kGame;
    changed.replace(changed.find("\"X\""), 3, "\"+\"");
    WriteFile(scratch.Path() + "/game.lua", changed);
    const Outcome differs = RunProgram(scratch.Path(), "--replay run.rec --headless --check");
    EXPECT_EQ(differs.status, 1) << differs.said;
    EXPECT_NE(differs.said.find("the game's file game.lua is not the one"), std::string::npos) << differs.said;
    const std::size_t draw = differs.said.find("draw ");
    ASSERT_NE(draw, std::string::npos) << differs.said;
    EXPECT_GT(std::stoi(differs.said.substr(draw + 5)), 1) << differs.said;
    // Without --check it plays on to the end, and says once that it diverged.
    const Outcome plain = RunProgram(scratch.Path(), "--replay run.rec --headless");
    EXPECT_EQ(plain.status, 0) << plain.said;
    EXPECT_NE(plain.said.find("diverged"), std::string::npos) << plain.said;
    EXPECT_EQ(plain.said.find("diverged"), plain.said.rfind("diverged")) << plain.said;

    // A data file is a file the run read.
    WriteFile(scratch.Path() + "/game.lua", kGame);
    WriteFile(scratch.Path() + "/level.txt", "Level-2\n");
    const Outcome data = RunProgram(scratch.Path(), "--replay run.rec --headless --check");
    EXPECT_EQ(data.status, 1) << data.said;
    EXPECT_NE(data.said.find("draw 1 "), std::string::npos) << data.said;
    EXPECT_NE(data.said.find("level.txt"), std::string::npos) << data.said;
}

TEST(Recording, ARunKilledMidwayKeepsWhatItHad) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    WriteFile(scratch.Path() + "/FilesToLoad.lua", kStartFile);
    WriteFile(scratch.Path() + "/game.lua", kGame);
    WriteFile(scratch.Path() + "/level.txt", "Level-1\n");
    {
        TmuxPane pane(scratch.Path(), GridhostProgram() + " --record run.rec", 90, 30);
        ASSERT_TRUE(pane.WaitForText("Level-1"));
        pane.SendKeys("Enter");
        pane.SendBytes("\x1b[<0;11;6M\x1b[<0;11;6m");
        ASSERT_TRUE(pane.WaitForText("marks 1"));
        usleep(1500000);
        ASSERT_TRUE(pane.Signal(SIGKILL));
        // tmux tells the end late on a loaded machine.
        ASSERT_TRUE(pane.WaitForExit(20000));
    }
    const Outcome replayed = RunProgram(scratch.Path(), "--replay run.rec --headless --check");
    EXPECT_EQ(replayed.status, 0) << replayed.said;
    EXPECT_NE(replayed.said.find("matches the recording"), std::string::npos) << replayed.said;
    EXPECT_NE(replayed.said.find("the recorded run was cut off"), std::string::npos) << replayed.said;
}

TEST(Recording, WhatIsNoRecordingOfThisGameIsRefusedClearly) {
    ScratchDirectory scratch;
    WriteFile(scratch.Path() + "/game/FilesToLoad.lua", "function Update() return true end function Draw() end");
    WriteFile(scratch.Path() + "/other/FilesToLoad.lua", "function Update() return true end function Draw() Clear() end");
    ASSERT_EQ(RunProgram(scratch.Path() + "/game", "--record ../game.rec").status, 0);
    std::string newer = ReadFile(scratch.Path() + "/game.rec");
    newer[9] = 2;  // the format version, after the magic and the header's tag
    WriteFile(scratch.Path() + "/newer.rec", newer);
    WriteFile(scratch.Path() + "/text.rec", "-- not a recording\n");
    const std::string cut = ReadFile(scratch.Path() + "/game.rec").substr(0, 5);
    WriteFile(scratch.Path() + "/cut.rec", cut);
    struct Case {
        const char* name;
        std::string arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"the same game", "--replay ../game.rec --headless --check", 0, "matches the recording"},
        {"another game's folder", "--replay ../game.rec --headless --check ../other", 1,
         "FilesToLoad.lua is not the one"},
        {"a newer format", "--replay ../newer.rec --headless", 2, "made by a newer gridhost"},
        {"not a recording", "--replay ../text.rec --headless", 2, "is not a gridhost recording"},
        {"cut inside its magic", "--replay ../cut.rec --headless", 2, "ends before its header"},
        {"no such file", "--replay ../missing.rec --headless", 2, "cannot replay"},
        {"a recording that cannot be written", "--record /nonexistent/folder/x.rec", 2,
         "cannot write the recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(scratch.Path() + "/game", c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.said;
        EXPECT_NE(outcome.said.find(c.said), std::string::npos) << outcome.said;
    }
}

std::string SourceDir() {
    const char* dir = std::getenv("GRIDHOST_SOURCE_DIR");
    return dir != nullptr ? dir : "";
}

// The traveller of tests/record played here in tmux, by clicks, taps and
// keys, replays here; with GRIDHOST_REMAKE_RECORDINGS=1 it becomes the
// recording made on this platform that the others play back.
TEST(Recording, TheTravellerRecordedHereReplaysHere) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    RunCommand("cp -R '" + SourceDir() + "/tests/record/traveller' '" + scratch.Path() + "/game'");
    const std::string game = scratch.Path() + "/game";
    {
        TmuxPane pane(game, GridhostProgram() + " --record ../posix.rec", 90, 30);
        ASSERT_TRUE(pane.WaitForText("TRAVELLER"));
        usleep(500000);
        pane.SendBytes("\x1b[<0;20;8M\x1b[<0;20;8m");
        ASSERT_TRUE(pane.WaitForText("marks 1"));
        usleep(500000);
        pane.SendKeys("Enter");
        pane.SendBytes("\x1b[<0;40;12M");
        usleep(80000);
        pane.SendBytes("\x1b[<0;40;12m");
        ASSERT_TRUE(pane.WaitForText("marks 2"));
        pane.SendKeys("Enter");
        pane.SendBytes("\x1b[<0;60;20M\x1b[<0;60;20m");
        ASSERT_TRUE(pane.WaitForText("marks 3"));
        // The gridhost module's: an arrow's tap, text typed with Shift, a
        // notch of the wheel and a middle click.
        pane.SendKeys("Right");
        pane.SendKeys("-l Hi");
        pane.SendBytes("\x1b[<64;30;10M\x1b[<1;30;10M");
        usleep(80000);
        pane.SendBytes("\x1b[<1;30;10m");
        ASSERT_TRUE(pane.WaitForText("typed [Hi]  wheel 1  middle 1"));
        usleep(500000);
        pane.SendKeys("Escape");
        ASSERT_TRUE(pane.WaitForExit());
    }
    const Outcome replayed = RunProgram(game, "--replay ../posix.rec --headless --check");
    EXPECT_EQ(replayed.status, 0) << replayed.said;
    const char* remake = std::getenv("GRIDHOST_REMAKE_RECORDINGS");
    if (replayed.status == 0 && remake != nullptr && std::string(remake) == "1") {
        WriteFile(SourceDir() + "/tests/record/recordings/posix.rec", ReadFile(scratch.Path() + "/posix.rec"));
    }
}

// Each also reads as the guide describes it: a reader written from the
// guide alone (tests/record/read_recording.py) finds the same draws, their
// time and the files' digests.
TEST(Recording, TheTravellerRecordedOnEachPlatformReplaysHere) {
    for (const char* platform : {"posix", "windows", "web"}) {
        SCOPED_TRACE(platform);
        ScratchDirectory scratch{RunningTestName() + "-" + platform};
        RunCommand("cp -R '" + SourceDir() + "/tests/record/traveller' '" + scratch.Path() + "/game'");
        const std::string recording = SourceDir() + "/tests/record/recordings/" + platform + ".rec";
        const Outcome replayed = RunProgram(scratch.Path() + "/game", "--replay '" + recording + "' --headless --check");
        EXPECT_EQ(replayed.status, 0) << replayed.said;
        const std::size_t matches = replayed.said.find("matches the recording: ");
        ASSERT_NE(matches, std::string::npos) << replayed.said;
        // "N draws, T s" as the program counts them.
        const std::string counted = replayed.said.substr(matches + 23, replayed.said.find(" s", matches) - matches - 23);
        const std::string read = RunCommand("python3 '" + SourceDir() + "/tests/record/read_recording.py' '" +
                                            scratch.Path() + "/game' '" + recording + "' 2>&1");
        const std::string draws = counted.substr(0, counted.find(','));
        const std::string seconds = counted.substr(counted.find(", ") + 2);
        EXPECT_NE(read.find(draws + ", the last at " + seconds + " s, ended 0"), std::string::npos) << read;
        EXPECT_EQ(read.find("changed"), std::string::npos) << read;
        EXPECT_NE(read.find("file traveller.lua: the same"), std::string::npos) << read;
    }
}

// The README's pictures are the examples as they play now: each kept
// recording still matches its example, and makes the very GIF beside it
// (scripts/readme-pictures.sh remakes them).
TEST(Recording, TheReadmePicturesAreTheExamplesAsTheyPlayNow) {
    ScratchDirectory scratch;
    RunCommand("cp -R '" + SourceDir() + "/examples' '" + scratch.Path() + "/examples'");
    // A player's saved high scores are not the example's.
    RunCommand("rm -f '" + scratch.Path() + "'/examples/*/highscores.txt");
    for (const char* example : {"life", "minesweeper", "input_monitor", "snake", "key_monitor"}) {
        SCOPED_TRACE(example);
        const std::string pictures = SourceDir() + "/docs/pictures/" + example;
        const Outcome replayed = RunProgram(scratch.Path() + "/examples/" + example,
                                            "--replay '" + pictures + ".rec' --headless --check --gif ../../new.gif");
        EXPECT_EQ(replayed.status, 0) << replayed.said;
        EXPECT_TRUE(ReadFile(scratch.Path() + "/new.gif") == ReadFile(pictures + ".gif"))
            << "docs/pictures/" << example << ".gif is not what its recording makes now";
    }
}

// Shown in a terminal, a replay plays at the recorded pace: the pictures
// come as they came, and it takes as long as the run did (or longer, on a
// busy machine), with the terminal as it was afterwards.
TEST(Recording, AReplayInTheTerminalShowsTheRunAtItsPace) {
    GRIDHOST_NEEDS("tmux");
    ScratchDirectory scratch;
    RunCommand("cp -R '" + SourceDir() + "/tests/record/traveller' '" + scratch.Path() + "/game'");
    const std::string recording = SourceDir() + "/tests/record/recordings/posix.rec";
    const Outcome headless = RunProgram(scratch.Path() + "/game", "--replay '" + recording + "' --headless --check");
    const std::size_t comma = headless.said.find(" draws, ");
    ASSERT_NE(comma, std::string::npos) << headless.said;
    const double recordedSeconds = std::stod(headless.said.substr(comma + 8));
    const auto start = std::chrono::steady_clock::now();
    TmuxPane pane(scratch.Path() + "/game", GridhostProgram() + " --replay '" + recording + "'", 90, 30);
    ASSERT_TRUE(pane.WaitForText("TRAVELLER"));
    EXPECT_EQ(pane.Format("#{alternate_on}"), "1");
    ASSERT_TRUE(pane.WaitForExit(30000));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_GE(took.count(), recordedSeconds - 0.2);
    EXPECT_EQ(pane.Modes(), kNormalModes);
}

}  // namespace
