// A working directory of its own holding a start file, entered for as long
// as the object lives: the ScriptHost and RunHost read "FilesToLoad.lua"
// from the current directory.
#pragma once

#include <string>

class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* startFileText);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::string path;
    std::string previous;
};
