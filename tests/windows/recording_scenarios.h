// Recordings under Wine: the traveller of tests/record recorded here by
// mouse and key records written into the console, and the recordings made
// on every platform played back here with --check.
#pragma once

#include "tests/windows/scenarios.h"

void Recordings(const Paths& paths, Outcome& outcome);
