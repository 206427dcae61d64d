// A Lua state with the script environment installed over a Console of the
// scripted platform, run from a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"

// Makes a fresh directory named after the running test and works in it, so
// that tests running side by side never see each other's files; removes it
// again afterwards.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::string previous;
};

// Writes `text` to `path`, creating the folders on the way.
void WriteTextFile(const std::string& path, const std::string& text);

class ScriptEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `chunk` as the script file "cases.lua" (errors read
    // "cases.lua:LINE: ..."). Returns "" on success, else the error text.
    std::string Run(const std::string& chunk);
    // Runs `chunk` and returns its results as text joined by ",", or
    // "error: " and the error text.
    std::string Results(const std::string& chunk);

    std::vector<Cell> BackCells() const;

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<Console> console;
    lua_State* L = nullptr;
};
