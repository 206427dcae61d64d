// The file that keeps standard output while the picture is shown: on Linux
// in memory, elsewhere a temporary file removed at once; either way named
// nowhere, closed on exec, and a prefix given back leaves the rest in place.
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

TEST(KeptOutputFileTest, GivingBackAPrefixKeepsTheSizeAndTheRest) {
    const int fd = OpenKeptOutputFile();
    ASSERT_GE(fd, 0);
    // Three pages and a bit, written as standard output would be.
    std::string written;
    for (int line = 0; written.size() < 3 * 4096 + 100; ++line) {
        written += "line " + std::to_string(line) + "\n";
    }
    ASSERT_EQ(write(fd, written.data(), written.size()), static_cast<ssize_t>(written.size()));
    const off_t cut = 2 * 4096 + 10;
    ReleaseKeptOutput(fd, cut);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, static_cast<off_t>(written.size()));
    // Writes go on at the end, and all from the cut on reads as written.
    ASSERT_EQ(write(fd, "more\n", 5), 5);
    written += "more\n";
    std::string rest(written.size() - cut, '\0');
    ASSERT_EQ(pread(fd, &rest[0], rest.size(), cut), static_cast<ssize_t>(rest.size()));
    EXPECT_EQ(rest, written.substr(cut));
    close(fd);
}

}  // namespace
