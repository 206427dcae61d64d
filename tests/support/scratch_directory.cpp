#include "tests/support/scratch_directory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

ScratchDirectory::ScratchDirectory(const std::string& name) {
    namespace fs = std::filesystem;
    previous = fs::current_path().string();
    static std::map<std::string, int> made;
    const int count = ++made[name];
    const fs::path wanted = fs::absolute(count == 1 ? name : name + "-" + std::to_string(count));
    path = wanted.string();
    std::error_code failed;
    fs::remove_all(wanted, failed);
    fs::create_directories(wanted, failed);
    fs::current_path(wanted, failed);
    if (failed) {
        // Nothing the test does here would mean anything.
        std::fprintf(stderr, "no scratch directory %s: %s\n", path.c_str(), failed.message().c_str());
        std::abort();
    }
}

ScratchDirectory::~ScratchDirectory() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::current_path(previous, ignored);
    // A test may have taken the permissions away to see a load fail.
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
}
