// A scratch directory under /tmp holding `startFile` as FilesToLoad.lua,
// entered for as long as the object lives: ScriptHost and RunHost read the
// start file from the working directory.
#pragma once

#include "tests/support/scratch_directory.h"

struct StartFileDirectory {
    explicit StartFileDirectory(const char* startFile);
    ScratchDirectory scratch;
};
