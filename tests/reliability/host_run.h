// What the reliability tests share: a scratch directory of each test's own
// (ctest runs the tests of one binary side by side in one directory), and a
// whole run of the host over the scripted platform with a clock that moves.
#pragma once

#include <string>

#include "tests/scripted_platform/scripted_platform.h"

namespace reliability {

// Makes and enters a fresh directory named after the running test; leaves
// and removes it again on destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string previous;
    std::string path;
};

void WriteFile(const std::string& name, const std::string& content);

// Resets the scripted platform, gives it a counter that advances one
// millisecond per read and runs the host to its end; returns its status.
int RunHostToEnd();

// The boxes shown so far, one "caption|text|type" line each.
std::string BoxesShown();

}  // namespace reliability
