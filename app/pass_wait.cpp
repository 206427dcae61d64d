#include "app/pass_wait.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/frame_loop.h"
#include "platform/api/console_wait.h"

namespace {

// Whether a pass reading `now` steps, as the loop reckons it.
bool Steps(const FrameClock& clock, float accumulator, std::int64_t now) {
    const float elapsed =
        static_cast<float>(static_cast<double>(now - clock.lastSample) * clock.secondsPerTick);
    return accumulator + elapsed >= kUpdateStep;
}

// The first reading that steps. The estimate from the remaining time is
// off by the roundings of the float sums, a few ticks, or a great many on
// a counter finer than a float can tell apart: it is settled by a search
// that widens as it goes, then halves.
std::int64_t FirstSteppingReading(const FrameClock& clock, float accumulator) {
    const double left = std::ceil((static_cast<double>(kUpdateStep) - static_cast<double>(accumulator)) /
                                  clock.secondsPerTick);
    const double kFar = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 4);
    const std::int64_t estimate =
        clock.lastSample + (left > 0.0 ? static_cast<std::int64_t>(std::min(left, kFar)) : 0);
    std::int64_t low = estimate;  // steps not, unless it is lastSample
    std::int64_t high = estimate;
    if (Steps(clock, accumulator, estimate)) {
        for (std::int64_t reach = 1; low > clock.lastSample && Steps(clock, accumulator, low); reach *= 2) {
            high = low;
            low = std::max(clock.lastSample, low - reach);
        }
        if (Steps(clock, accumulator, low)) {
            return low;
        }
    } else {
        for (std::int64_t reach = 1; !Steps(clock, accumulator, high); reach *= 2) {
            low = high;
            high += reach;
        }
    }
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (Steps(clock, accumulator, middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace

std::int64_t NextPassDue(const FrameClock& clock, float accumulator) {
    if (!(clock.secondsPerTick > 0.0) || !std::isfinite(clock.secondsPerTick) || std::isnan(accumulator)) {
        return clock.lastSample;
    }
    return std::min(FirstSteppingReading(clock, accumulator), clock.nextDraw + 1);
}

PassWait::PassWait(const FrameClock& clock)
    : margin(clock.frequency / 5000),  // 0.2 ms to begin with
      mostMargin(clock.frequency / 1000),
      next(0),
      target(0),
      timed(false) {
    lateness.fill(margin);
}

void PassWait::Between(std::int64_t now, std::int64_t due) {
    if (timed) {
        lateness[static_cast<std::size_t>(next)] = now - target;
        next = (next + 1) % kRecent;
        std::array<std::int64_t, kRecent> sorted = lateness;
        const auto ninth = sorted.begin() + kRecent * 9 / 10;
        std::nth_element(sorted.begin(), ninth, sorted.end());
        margin = std::clamp<std::int64_t>(*ninth, 0, mostMargin);
    }
    timed = false;
    target = due - margin;
    if (target <= now) {
        return;
    }
    timed = !WaitForConsoleInput(target);
}
