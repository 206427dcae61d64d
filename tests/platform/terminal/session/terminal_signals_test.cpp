// The signal handling's own state: one set of handlers per process, and
// the guard that holds signals back.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/terminal/session/terminal_signals.h"

namespace {

bool Blocked(int signal) {
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, signal) == 1;
}

TEST(TerminalSignalsTest, ASecondObjectLeavesTheFirstsHandlersAndFlags) {
    EmergencyRestore restore;
    TerminalSignals first(restore);
    {
        TerminalSignals second(restore);
        EXPECT_EQ(second.WakeFd(), -1);
        raise(SIGWINCH);
        EXPECT_FALSE(second.TakeResized());
    }
    // The second went without taking the handlers or the flag with it.
    EXPECT_NE(first.WakeFd(), -1);
    EXPECT_TRUE(first.TakeResized());
    raise(SIGWINCH);
    EXPECT_TRUE(first.TakeResized());
    EXPECT_FALSE(first.TakeResized());
}

TEST(TerminalSignalsTest, ABlockHoldsTheSignalUntilItEndsAndNestedOnesRestoreTheMaskBefore) {
    EmergencyRestore restore;
    TerminalSignals signals(restore);
    ASSERT_FALSE(Blocked(SIGWINCH));
    {
        SignalBlock outer;
        {
            SignalBlock all(true);
            EXPECT_TRUE(Blocked(SIGINT));
            raise(SIGWINCH);
        }
        EXPECT_FALSE(Blocked(SIGINT));
        EXPECT_TRUE(Blocked(SIGWINCH)) << "the inner block unblocked what the outer one holds";
        EXPECT_FALSE(signals.TakeResized()) << "delivered while blocked";
    }
    EXPECT_FALSE(Blocked(SIGWINCH));
    EXPECT_TRUE(signals.TakeResized()) << "held back for good";
}

}  // namespace
