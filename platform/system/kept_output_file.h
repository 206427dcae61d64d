// The file that keeps standard output while the terminal shows the picture:
// anonymous (gone with the process, named nowhere), readable and writable,
// closed on exec.
#pragma once

#include <sys/types.h>

// A new such file, or -1.
int OpenKeptOutputFile();

// Gives back the room that the file's first `upTo` bytes take, which are
// read no more; the file keeps its size, so writes go on where they were.
// Where the system cannot, the room stays taken until the file is closed.
void ReleaseKeptOutput(int fd, off_t upTo);
