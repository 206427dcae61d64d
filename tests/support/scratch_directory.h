// A directory of a test's (or benchmark's) own: made fresh, worked in for as
// long as the object lives, then left and removed with its contents. ctest
// runs the tests of one binary side by side in one directory, so each test
// gets a directory named after itself.
#pragma once

#include <string>

// "Suite.Test" of the running test, '/' of parameterized names made '_'.
std::string RunningTestName();

class ScratchDirectory {
public:
    // `name` is a path under the working directory, or an absolute one; a
    // second directory of the same name in one process gets "-2", and so on.
    explicit ScratchDirectory(const std::string& name = RunningTestName());
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Absolute.
    const std::string& Path() const { return path; }

private:
    std::string previous;
    std::string path;
};
