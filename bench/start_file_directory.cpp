#include "bench/start_file_directory.h"

#include <unistd.h>

#include <string>

#include "tests/support/files.h"

StartFileDirectory::StartFileDirectory(const char* startFile)
    : scratch("/tmp/gridhost-bench-" + std::to_string(getpid())) {
    WriteFile("FilesToLoad.lua", startFile);
}
