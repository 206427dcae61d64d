// gridhost --replay of a game that saves, the built program whole: what the
// run wrote reads back in the replay as it did in the run, the game's
// folder stays byte for byte as it was (so the same recording checks again
// and again), nothing is noted as the author's saves, and the replay's
// scratch folder is gone afterwards, however the replay ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "tests/end_to_end/tmux_pane.h"
#include "tests/end_to_end/tmux_program_run.h"

namespace {

// The saving game of tests/support/games/saving.
std::string SavingGame() {
    const char* source = std::getenv("GRIDHOST_SOURCE_DIR");
    return ReadFile(std::string(source != nullptr ? source : ".") + "/tests/support/games/saving/FilesToLoad.lua");
}

// The game's folder as it was before its recorded run: a save of an
// earlier one, and a file the run removes.
void PlaceGame(const std::string& folder, int frames) {
    RunCommand("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    WriteFile(folder + "/FilesToLoad.lua", "FRAMES = " + std::to_string(frames) + "\n" + SavingGame());
    WriteFile(folder + "/saves.txt", "4\n");
    WriteFile(folder + "/old.txt", "old\n");
}

// Every entry below `folder`, with the digest of each file's bytes.
std::string Snapshot(const std::string& folder) {
    return RunCommand("cd '" + folder + "' && find . -print | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort");
}

struct Outcome {
    int status;
    std::string said;
};

// `environment` names the scratch folders' place and the saves' notes.
Outcome RunProgram(const std::string& folder, const std::string& environment, const std::string& arguments) {
    const std::string output = RunCommand("cd '" + folder + "' && " + environment + " " + GridhostProgram() + " " +
                                          arguments + " </dev/null 2>&1; echo \"status=$?\"");
    const std::size_t at = output.rfind("status=");
    return {at == std::string::npos ? -1 : std::stoi(output.substr(at + 7)), output.substr(0, at)};
}

class ReplayWrites : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    std::string game = scratch.Path() + "/game";
    std::string temporary = scratch.Path() + "/tmp";
    std::string environment = "TMPDIR='" + temporary + "' XDG_STATE_HOME='" + scratch.Path() + "/state'";

    void SetUp() override { RunCommand("mkdir -p '" + temporary + "' '" + scratch.Path() + "/state'"); }
    std::string Temporary() { return RunCommand("ls -A '" + temporary + "'"); }
};

TEST_F(ReplayWrites, TheSameRecordingChecksAgainAndTheFolderStaysAsItWas) {
    PlaceGame(game, 5);
    const Outcome recorded = RunProgram(game, environment, "--record ../run.rec");
    ASSERT_EQ(recorded.status, 0) << recorded.said;
    // The recorded run itself saved, as it always does.
    EXPECT_EQ(ReadFile(game + "/saves.txt"), "5\nxxxxx");
    const std::string notes = RunCommand("cat '" + scratch.Path() + "'/state/gridhost/written/*");
    EXPECT_NE(notes.find("saves.txt"), std::string::npos) << "the run's saves are noted: " << notes;

    PlaceGame(game, 5);
    const std::string before = Snapshot(game);
    for (int replay = 1; replay <= 2; ++replay) {
        SCOPED_TRACE("replay " + std::to_string(replay));
        const Outcome same = RunProgram(game, environment, "--replay ../run.rec --headless --check");
        EXPECT_EQ(same.status, 0) << same.said;
        EXPECT_NE(same.said.find("the replay matches the recording"), std::string::npos) << same.said;
        EXPECT_EQ(Snapshot(game), before);
        EXPECT_EQ(Temporary(), "");
    }
    // Nothing the replays wrote is taken for the author's saves.
    EXPECT_EQ(RunCommand("cat '" + scratch.Path() + "'/state/gridhost/written/*"), notes);

    // A check that fails leaves nothing behind either.
    PlaceGame(game, 6);
    const std::string changed = Snapshot(game);
    const Outcome differs = RunProgram(game, environment, "--replay ../run.rec --headless --check");
    EXPECT_EQ(differs.status, 1) << differs.said;
    EXPECT_NE(differs.said.find("FilesToLoad.lua"), std::string::npos) << differs.said;
    EXPECT_EQ(Snapshot(game), changed);
    EXPECT_EQ(Temporary(), "");
}

// A replay shown in a terminal, ended part way by each way a person or the
// system ends it, takes its scratch folder away and leaves the game alone.
TEST_F(ReplayWrites, AReplayEndedPartWayLeavesNoScratchFolder) {
    // 240 frames: eight seconds of play to replay at its pace.
    PlaceGame(game, 240);
    ASSERT_EQ(RunProgram(game, environment, "--record ../long.rec").status, 0);
    struct Case {
        const char* name;
        void (*end)(TmuxPane& pane, pid_t pid);
    };
    const Case cases[] = {
        {"Ctrl+C", [](TmuxPane& pane, pid_t) { pane.SendKeys("C-c"); }},
        {"SIGTERM", [](TmuxPane&, pid_t pid) { kill(pid, SIGTERM); }},
        {"a hang-up", [](TmuxPane& pane, pid_t) { pane.Kill(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceGame(game, 240);
        const std::string before = Snapshot(game);
        {
            // The pane's own files lie outside the game's folder.
            TmuxPane pane(scratch.Path(), "cd game && env " + environment + " " + GridhostProgram() + " --replay ../long.rec",
                          90, 30);
            ASSERT_TRUE(pane.WaitForText("|14|"));
            ASSERT_NE(Temporary().find("gridhost-replay-"), std::string::npos);
            const pid_t pid = static_cast<pid_t>(pane.Pid());
            // Never a signal to a group or to every process.
            ASSERT_GT(pid, 1);
            ASSERT_EQ(RunCommand("cat /proc/" + std::to_string(pid) + "/comm"), "gridhost\n");
            c.end(pane, pid);
            // A closed pane tells no status: the process is waited for.
            for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) {
                usleep(50000);
            }
            EXPECT_NE(kill(pid, 0), 0) << "still running";
        }
        EXPECT_EQ(Temporary(), "");
        EXPECT_EQ(Snapshot(game), before);
    }
}

}  // namespace
