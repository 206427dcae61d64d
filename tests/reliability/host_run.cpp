#include "tests/reliability/host_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/run_host.h"

namespace reliability {

ScratchDirectory::ScratchDirectory() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    previous = std::filesystem::current_path().string();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterized names
    path = previous + "/" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
}

ScratchDirectory::~ScratchDirectory() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream file(name, std::ios::binary);
    file << content;
}

int RunHostToEnd() {
    scripted::Reset();
    std::int64_t now = 0;
    scripted::Recorded().frequency = 1000;
    scripted::Recorded().counter = [now]() mutable { return ++now; };
    return RunHost();
}

std::string BoxesShown() {
    std::string lines;
    for (const scripted::MessageBoxShown& box : scripted::Recorded().boxes) {
        lines += box.caption + "|" + box.text + "|" + std::to_string(box.type) + "\n";
    }
    return lines;
}

}  // namespace reliability
