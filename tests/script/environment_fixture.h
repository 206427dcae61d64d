// A Lua state with the script environment installed over a Console of the
// scripted platform, run from a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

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
