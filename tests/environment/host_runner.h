// Runs RunHost over the scripted platform with a counter that moves one
// update step per read: every pass of the frame loop runs one Update, and
// every other pass one Draw and Present.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/api/console_api.h"

struct SteppedRun {
    int passes = 0;  // loop passes begun
    int exitStatus = -1;
};

// `beforePass(pass)` runs as pass `pass` (from 1) reads the counter, before
// the pass polls: the place to queue its input. A run still going after
// `passLimit` passes ends the process with a message, so that a script that
// never stops fails its test instead of hanging it.
SteppedRun RunHostStepped(const std::function<void(int pass)>& beforePass, int passLimit);

// The 25 rows of a presented picture as text: bytes below 128 as they are,
// every other code as '?'.
std::vector<std::string> PictureRows(const std::vector<CHAR_INFO>& cells);
