// The program's own path, from which Lua's module paths take "!": on Linux
// the system tells it; elsewhere it is found from argv[0], told at the start.
// Either way it is the real file, never another.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/api/module_file_name.h"
#include "tests/support/environment_variable.h"
#include "tests/support/scratch_directory.h"

namespace {

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? real : "";
}

const std::string kProgram = RealPath(GRIDHOST_TEST_PROGRAM);

std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

std::string Name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string Told() {
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(std::string(path).size(), length);
    return path;
}

TEST(ModuleFileNameTest, EveryWayOfStartingTheProgramFindsItsRealFile) {
    ASSERT_FALSE(kProgram.empty());
    ScratchDirectory scratch;
    // A link elsewhere, and a folder of the same name that is no program.
    ASSERT_EQ(mkdir("bin", 0755), 0);
    ASSERT_EQ(symlink(kProgram.c_str(), "bin/linked"), 0);
    ASSERT_EQ(mkdir(("bin/" + Name(kProgram)).c_str(), 0755), 0);
    const std::string linkFolder = scratch.Path() + "/bin";

    struct Case {
        const char* how;
        std::string argument;
        std::string path;  // PATH while it is told
        std::string directory;  // where it is told
    };
    const Case cases[] = {
        {"absolute", kProgram, "/usr/bin", scratch.Path()},
        {"relative", "./" + Name(kProgram), "/usr/bin", Folder(kProgram)},
        {"relative with dots", "../" + Name(Folder(kProgram)) + "/" + Name(kProgram), "/usr/bin", Folder(kProgram)},
        {"through a link", "bin/linked", "/usr/bin", scratch.Path()},
        {"on PATH", Name(kProgram), "/nonexistent:" + Folder(kProgram) + ":/usr/bin", scratch.Path()},
        {"on PATH past a folder of its name", Name(kProgram), linkFolder + ":" + Folder(kProgram), scratch.Path()},
        {"on PATH by a link", "linked", linkFolder, "/"},
        {"an empty PATH entry is here", Name(kProgram), "/nonexistent::/usr/bin", Folder(kProgram)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(c.directory.c_str()), 0);
        {
            EnvironmentVariable path("PATH", c.path.c_str());
            NoteProgramArgument(c.argument.c_str());
        }
        // Told while the program was still where it started: the answer
        // holds after it enters the game's folder.
        ASSERT_EQ(chdir("/"), 0);
        EXPECT_EQ(Told(), kProgram) << c.how << ": " << c.argument;
    }
    ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
}

// An argument that names no program (exec with another argv[0], or none):
// no path at all, rather than a wrong one.
TEST(ModuleFileNameTest, AnArgumentThatFindsNothingGivesNoPathRatherThanAWrongOne) {
    for (const char* argument : {"", "no-such-program-here", "/nonexistent/gridhost", "bin"}) {
        EnvironmentVariable path("PATH", "/nonexistent");
        NoteProgramArgument(argument);
        const std::string told = Told();
        EXPECT_TRUE(told.empty() || told == kProgram) << argument << ": " << told;
    }
    NoteProgramArgument(nullptr);
    const std::string told = Told();
    EXPECT_TRUE(told.empty() || told == kProgram) << told;
}

TEST(ModuleFileNameTest, ALongPathIsCutToTheRoomGiven) {
    NoteProgramArgument(kProgram.c_str());
    char small[8];
    const DWORD length = GetModuleFileNameA(nullptr, small, sizeof small);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(std::string(small), kProgram.substr(0, 7));
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);
}

}  // namespace
