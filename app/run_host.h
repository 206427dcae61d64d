// Start-up, the frame loop and shutdown, whole: what main runs.
#pragma once

#include "app/pass_wait.h"
#include "script/script_host.h"

// Returns the exit status: 0 whenever the loop ends through the stop flag.
int RunHost(const ScriptOptions& options = ScriptOptions(), Pacing pacing = Pacing::Spin);
