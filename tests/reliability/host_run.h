// What the reliability tests read of a run of the host.
#pragma once

#include <string>

#include "tests/scripted_platform/scripted_platform.h"
#include "tests/support/files.h"
#include "tests/support/host_runs.h"
#include "tests/support/scratch_directory.h"

namespace reliability {

// The boxes shown so far, one "caption|text|type" line each.
std::string BoxesShown();

}  // namespace reliability
