#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/scratch_directory.h"

std::string RunningTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "scratch";
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}
