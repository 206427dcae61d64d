// The platform stand-ins that the fuzz targets link: every console, counter
// and message box call does nothing and succeeds, input records come from a
// queue that a target fills, and the debugger output keeps only the last
// two writes, so that nothing grows from run to run.
#pragma once

#include <deque>
#include <string>

#include "platform/api/console_api.h"

namespace fuzz_platform {

// The text of the last two OutputDebugStringA calls, oldest first.
const std::string& DebugWrite(int which);
void ForgetDebugWrites();

// The records waiting for the Console, oldest first; empty unless a target
// puts some there.
std::deque<INPUT_RECORD>& Input();

}  // namespace fuzz_platform
