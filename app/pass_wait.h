// The rest between passes of the loop that waits (gridhost --low-power):
// when the next pass that has anything to do is due, and the wait for it,
// which ends a little early so that the last stretch is spun as the
// spinning loop spins it, and each Update and Draw comes at the reading it
// would have come at without the wait.
#pragma once

#include <array>
#include <cstdint>

#include "app/frame_clock.h"

// How the loop passes the time between passes that have something to do:
// spinning, reading the counter over and over (the default), or waiting
// for the next step, the next draw or input (gridhost --low-power), at the
// same readings.
enum class Pacing { Spin, Wait };

// The first counter reading at which a pass, after the one that left
// `clock` and `accumulator`, steps or draws, by the loop's own arithmetic;
// `clock.lastSample` when there is no telling (a counter without a usable
// frequency), so that nothing waits.
std::int64_t NextPassDue(const FrameClock& clock, float accumulator);

class PassWait {
public:
    explicit PassWait(const FrameClock& clock);

    // After a pass that read `now`: waits for input, or until shortly
    // before `due`. How much before is learned from how late the recent
    // waits have ended, each measured at the reading of the pass after it:
    // as late as nine in ten of them, so that a rare long delay (a busy
    // machine) costs no lasting spinning.
    void Between(std::int64_t now, std::int64_t due);

    // What is left spinning before a deadline, in counter ticks.
    std::int64_t Margin() const { return margin; }

private:
    static constexpr int kRecent = 32;

    std::int64_t margin;
    std::int64_t mostMargin;
    // How late the last kRecent waits that ran to their end ended, oldest
    // overwritten first.
    std::array<std::int64_t, kRecent> lateness;
    int next;
    // Where the last wait was to end, and whether it ran to its end.
    std::int64_t target;
    bool timed;
};
