// Where a Console's polls take their records from and leave them, when a
// run is kept or played back: a plain record the Console looks at in
// PollInput and Present. Without one (the Console's `tape` null) both run
// exactly as without recordings.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/windows_console_api.h"

struct ConsoleTape {
    // Keeping: each poll leaves the records it took in `taken`.
    bool keeping = false;
    std::vector<INPUT_RECORD> taken;
    // Playing: the next poll takes `given` instead of asking the console.
    bool playing = false;
    std::vector<INPUT_RECORD> given;
    // Nothing is shown: Present only exchanges the buffers.
    bool headless = false;
};
