// gridhost --record and --replay: a run kept in a recording as it is
// played, and a recording played back, shown at its pace or (headless) as
// fast as it goes, compared with what it recorded.
#pragma once

#include "app/pass_wait.h"
#include "app/recording_options.h"
#include "script/script_host.h"

// Both return the exit status: the run's own, 1 for a --check that found a
// difference, 2 when the recording cannot be written or read at all.
// Every file named is an absolute path, made before the game's folder was
// entered; `programVersion` goes into the recording's header. With
// Pacing::Wait the passes wait between them (--low-power), a replay at the
// recorded pace too; a headless replay never waits.
int RunRecording(const ScriptOptions& options, const RecordingOptions& run, const char* programVersion,
                 Pacing pacing = Pacing::Spin);
int RunReplay(const ScriptOptions& options, const RecordingOptions& run, Pacing pacing = Pacing::Spin);
