#include "bench/scratch_directory.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

ScratchDirectory::ScratchDirectory(const char* startFileText) {
    char current[PATH_MAX];
    if (getcwd(current, sizeof current) != nullptr) {
        previous = current;
    }
    char pattern[] = "/tmp/gridhost-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return;
    }
    path = pattern;
    const std::string file = path + "/FilesToLoad.lua";
    if (std::FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs(startFileText, out);
        std::fclose(out);
    }
    if (chdir(path.c_str()) != 0) {
        std::perror("chdir");
    }
}

ScratchDirectory::~ScratchDirectory() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
        std::perror("chdir");
    }
    if (!path.empty()) {
        std::remove((path + "/FilesToLoad.lua").c_str());
        rmdir(path.c_str());
    }
}
