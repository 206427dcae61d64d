// What the command line asks of recordings: keep the run in one, or play
// one back, and make pictures of the run.
#pragma once

#include <string>

struct RecordingOptions {
    // Keep the run in this file, or play this one back.
    std::string record;
    std::string replay;
    // Playing: show nothing and go as fast as it can; end with status 1
    // when the run differs from its recording.
    bool headless = false;
    bool check = false;
    // Pictures of the run (see app/run_pictures.h).
    std::string gif;
    std::string png;
    std::string cast;
};
