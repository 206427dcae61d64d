// The console's input mode as the program found it, put back on every way
// out: the Console's end, the exit after a Lua panic, and the control
// events that end the process.
#pragma once

#include "platform/api/windows_console_api.h"

// Reads the mode of `input` (standard input's handle) and keeps it until
// the Console's end; the first call also has it put back at exit.
void KeepInputMode(HANDLE input);
// Sets the kept mode again, if one is kept. Safe on any thread: the control
// handler calls it on the system's.
void PutInputModeBack();
// Puts the kept mode back and keeps it no longer.
void ReleaseInputMode();
