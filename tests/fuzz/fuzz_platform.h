// The platform stand-ins that the fuzz targets link: every console, counter
// and message box call does nothing and succeeds, and the debugger output
// keeps only the last two writes, so that nothing grows from run to run.
#pragma once

#include <string>

namespace fuzz_platform {

// The text of the last two OutputDebugStringA calls, oldest first.
const std::string& DebugWrite(int which);
void ForgetDebugWrites();

}  // namespace fuzz_platform
