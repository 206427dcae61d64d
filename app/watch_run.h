// gridhost --watch: the game run again from nothing after every save of its
// files, the picture on the screen all the while.
#pragma once

#include "app/pass_wait.h"
#include "script/script_host.h"

// Runs the game of the current folder until Update returns true (status 0)
// or the process is ended (Ctrl+C). After a reported error it waits for the
// next save, and says so on the picture's last row.
int RunWatching(const ScriptOptions& options, Pacing pacing = Pacing::Spin);
