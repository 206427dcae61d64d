// The file that keeps standard output while the terminal shows the picture:
// anonymous (gone with the process, named nowhere), readable and writable,
// closed on exec.
#pragma once

#include <sys/types.h>

// A new such file, or -1.
int OpenKeptOutputFile();

// Gives back the room that the first `upTo` of the file's `end` bytes
// take, which are read no more. Returns how far the bytes after them moved
// toward the file's start: 0 where the system gives the room back in place
// (the file keeps its size), `upTo` where they are moved to the start and
// the file cut after them. Async-signal-safe.
off_t ReleaseKeptOutput(int fd, off_t upTo, off_t end);
