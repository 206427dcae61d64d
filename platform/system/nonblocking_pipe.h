// A pipe whose two ends are non-blocking and closed on exec, as the signal
// handlers' wake-up and the key relay use them.
#pragma once

// Fills `fds` with the reading and the writing end; false if there is none.
bool OpenNonBlockingPipe(int fds[2]);
