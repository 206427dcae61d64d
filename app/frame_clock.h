// The record over the performance counter that paces the frame loop.
#pragma once

#include <cstdint>

struct FrameClock {
    explicit FrameClock(double framesPerSecond);

    double framesPerSecond;
    std::int64_t frequency;
    std::int64_t ticksPerFrame;
    double secondsPerTick;
    std::int64_t nextDraw;
    std::int64_t lastSample;
};

// Reads the counter once.
std::int64_t ReadCounter();
