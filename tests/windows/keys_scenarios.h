// The keys probe (tests/support/games/keys) under the real Windows console:
// key records as a keyboard writes them, instant taps too, and the wheel.
#pragma once

#include "tests/windows/scenarios.h"

void Keys(const Paths& paths, Outcome& outcome);
