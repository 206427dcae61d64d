// The scenarios of the console itself: the picture, the two buffers in turn,
// input records, Ctrl+C and the input mode.
#pragma once

#include "tests/windows/scenarios.h"

void Picture(const Paths& paths, Outcome& outcome);
void Alternate(const Paths& paths, Outcome& outcome);
void Input(const Paths& paths, Outcome& outcome);
// The same with --low-power: the loop waits on the console input handle
// and a timer between its passes, and sees every record as before.
void InputLowPower(const Paths& paths, Outcome& outcome);
void ControlC(const Paths& paths, Outcome& outcome);
void QuickEdit(const Paths& paths, Outcome& outcome);
