// What a replay says once it has ended: whether the run matched its
// recording, and where it first did not. Pure.
#pragma once

#include <string>

#include "record/run_tape.h"

// One line, without "gridhost: " or a newline: for --check, whether the
// replay matched and, if not, where and why; for a plain replay, that it
// diverged (empty when it did not).
std::string DescribeVerdict(const recording::Verdict& verdict, bool check);
