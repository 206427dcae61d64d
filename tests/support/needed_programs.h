// The terminals and tools a test runs, found on PATH or not. A case whose
// program is missing is skipped, naming the Debian package that brings it
// (scripts/packages/); where GRIDHOST_REQUIRE_PROGRAMS is set (as
// scripts/test.sh sets it, on a machine it has just set up with every
// package) a missing program fails the case instead, so that nothing is
// skipped unseen.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// "kitty (Debian package kitty)" for each of `programs` not on PATH, joined
// with ", "; empty when all are there. Every name must be one the table of
// needed_programs.cpp knows.
std::string MissingPrograms(std::initializer_list<std::string> programs);

// The programs of the table that the shell command `command` runs
// ("xterm -e tmux ..." runs xterm and tmux), each missing one as above.
std::string MissingProgramsOf(const std::string& command);

// Whether a missing program fails the case rather than skipping it.
bool ProgramsRequired();

// Ends the case, skipped or failed, when `missing` (from the two above)
// names anything. In a test body or SetUp.
#define GRIDHOST_SKIP_IF_MISSING(missing)                                                   \
    do {                                                                                    \
        const std::string missing_programs = (missing);                                     \
        if (!missing_programs.empty()) {                                                    \
            if (ProgramsRequired()) {                                                       \
                FAIL() << "not installed: " << missing_programs << " (GRIDHOST_REQUIRE_PROGRAMS is set)"; \
            }                                                                               \
            GTEST_SKIP() << "not installed: " << missing_programs;                          \
        }                                                                                   \
    } while (false)

// Skips (or fails) the case unless every one of the named programs is on PATH.
#define GRIDHOST_NEEDS(...) GRIDHOST_SKIP_IF_MISSING(MissingPrograms({__VA_ARGS__}))
