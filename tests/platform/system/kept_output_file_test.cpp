// The file that keeps standard output while the picture is shown: on Linux
// in memory, elsewhere a temporary file removed at once; either way named
// nowhere, closed on exec, and a prefix given back leaves the rest to read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/kept_output_file.h"
#include "tests/support/environment_variable.h"
#include "tests/support/scratch_directory.h"

namespace {

int EntriesIn(const std::string& folder) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return -1;
    }
    int entries = 0;
    while (const dirent* entry = readdir(directory)) {
        entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    }
    closedir(directory);
    return entries;
}

TEST(KeptOutputFileTest, IsNamedNowhereAndClosedOnExec) {
    ScratchDirectory scratch;
    ASSERT_EQ(mkdir("tmp", 0700), 0);
    const std::string folder = scratch.Path() + "/tmp";
    EnvironmentVariable temporary("TMPDIR", folder.c_str());
    const int fd = OpenKeptOutputFile();
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(EntriesIn(folder), 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
    close(fd);
}

// The rest reads as it was written, where it was (Linux makes a hole of
// the prefix) or moved to the start as said (the portable file); either way
// the room of the prefix is given back.
TEST(KeptOutputFileTest, GivingBackAPrefixKeepsTheRest) {
    const int fd = OpenKeptOutputFile();
    ASSERT_GE(fd, 0);
    // A hundred pages and a bit, written as standard output would be.
    std::string written;
    for (int line = 0; written.size() < 100 * 4096 + 100; ++line) {
        written += "line " + std::to_string(line) + "\n";
    }
    ASSERT_EQ(pwrite(fd, written.data(), written.size(), 0), static_cast<ssize_t>(written.size()));
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);
    const off_t end = static_cast<off_t>(written.size());
    const off_t cut = 90 * 4096 + 10;
    const off_t moved = ReleaseKeptOutput(fd, cut, end);
    EXPECT_TRUE(moved == 0 || moved == cut) << moved;
    struct stat after {};
    ASSERT_EQ(fstat(fd, &after), 0);
    EXPECT_EQ(after.st_size, end - moved);
    EXPECT_LE(after.st_blocks * 512, before.st_blocks * 512 - (cut - 4096)) << "the prefix's room is still taken";
    std::string rest(written.size() - static_cast<std::size_t>(cut), '\0');
    ASSERT_EQ(pread(fd, &rest[0], rest.size(), cut - moved), static_cast<ssize_t>(rest.size()));
    EXPECT_EQ(rest, written.substr(static_cast<std::size_t>(cut)));
    close(fd);
}

}  // namespace
