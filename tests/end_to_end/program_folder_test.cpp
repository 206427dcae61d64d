// The program itself, started as people start it, finds the modules that lie
// beside it ("!" in Lua's module paths): by a path from elsewhere, through a
// link, and by its name on PATH, with the game's folder given or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/files.h"
#include "tests/support/program.h"
#include "tests/support/scratch_directory.h"

namespace {

TEST(ProgramFolderTest, ModulesBesideTheProgramAreFoundHoweverItIsStarted) {
    ScratchDirectory scratch;
    const std::string& here = scratch.Path();
    // A copy of the program with a module beside it; a link to it elsewhere.
    ASSERT_EQ(std::system(("mkdir -p bin link && cp '" + GridhostProgram() + "' bin/gridhost").c_str()), 0);
    ASSERT_EQ(symlink("../bin/gridhost", "link/gh"), 0);
    WriteFile(here + "/bin/lua/beside.lua", "return 'found beside the program'\n");
    WriteFile(here + "/game/FilesToLoad.lua", "error(require('beside'), 0)\n");

    struct Case {
        const char* how;
        std::string command;
    };
    const Case cases[] = {
        {"a path from elsewhere", "cd '" + here + "' && bin/gridhost game"},
        {"a path with dots from the game", "cd '" + here + "/game' && ../bin/gridhost"},
        {"through a link", "cd '" + here + "' && link/gh game"},
        {"on PATH", "cd '" + here + "/game' && PATH='" + here + "/bin':\"$PATH\" gridhost"},
        {"on PATH by a relative entry", "cd '" + here + "' && PATH=link:\"$PATH\" gh game"},
    };
    for (const Case& c : cases) {
        const std::string command = "(" + c.command + ") </dev/null >/dev/null 2>'" + here + "/err.txt'";
        EXPECT_EQ(std::system(command.c_str()), 0) << c.how;
        const std::string err = ReadFile(here + "/err.txt");
        EXPECT_NE(err.find("Lua error!: found beside the program\n"), std::string::npos) << c.how << ":\n" << err;
    }
}

}  // namespace
