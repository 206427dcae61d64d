// A way into the pipe that a descriptor writes to, of our own: a new open
// file description, non-blocking for us without changing it for whoever
// shares the descriptor (standard error, with the shell and its other
// programs).
#pragma once

// The new descriptor (write-only, non-blocking, closed on exec), or -1
// where the system offers no way to open one.
int ReopenPipeForWriting(int fd);
