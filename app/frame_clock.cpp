#include "app/frame_clock.h"

#include "platform/api/counter.h"

std::int64_t ReadCounter() {
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

FrameClock::FrameClock(double framesPerSecond)
    : framesPerSecond(framesPerSecond),
      frequency(0),
      ticksPerFrame(0),
      secondsPerTick(0.0),
      nextDraw(0),
      lastSample(0) {
    LARGE_INTEGER counterFrequency;
    counterFrequency.QuadPart = 0;
    QueryPerformanceFrequency(&counterFrequency);
    frequency = counterFrequency.QuadPart;
    ticksPerFrame = static_cast<std::int64_t>(static_cast<double>(frequency) / framesPerSecond);
    secondsPerTick = 1.0 / static_cast<double>(frequency);
    nextDraw = ReadCounter();
    lastSample = nextDraw;
}
