// The pipes of the terminal's side: the wake-up and key relay pipes, both
// ends non-blocking and closed on exec; and standard error's pipe opened
// anew, non-blocking for the debug lines alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/system/nonblocking_pipe.h"
#include "platform/system/reopened_pipe.h"

namespace {

bool NonBlocking(int fd) {
    return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

bool ClosedOnExec(int fd) {
    return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
}

TEST(PipesTest, BothEndsOfAPipeAreNonBlockingAndClosedOnExec) {
    int fds[2];
    ASSERT_TRUE(OpenNonBlockingPipe(fds));
    for (const int fd : fds) {
        EXPECT_TRUE(NonBlocking(fd));
        EXPECT_TRUE(ClosedOnExec(fd));
    }
    char byte = 0;
    errno = 0;
    EXPECT_EQ(read(fds[0], &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(read(fds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    close(fds[0]);
    close(fds[1]);
}

// Where the system can open the pipe anew, the new way in is non-blocking
// while the one shared with others stays as it was; where it cannot, the
// caller is told so and keeps what it has.
TEST(PipesTest, APipeOpenedAnewLeavesTheSharedDescriptionAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int own = ReopenPipeForWriting(fds[1]);
    if (own >= 0) {
        EXPECT_TRUE(NonBlocking(own));
        EXPECT_TRUE(ClosedOnExec(own));
        EXPECT_FALSE(NonBlocking(fds[1]));
        ASSERT_EQ(write(own, "y", 1), 1);
        char byte = 0;
        EXPECT_EQ(read(fds[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        close(own);
    }
    EXPECT_FALSE(NonBlocking(fds[1]));
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
