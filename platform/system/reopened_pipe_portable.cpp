// POSIX opens no unnamed pipe anew (the /dev/fd of other systems hands back
// the same description): the caller keeps the descriptor it has.
#include "platform/system/reopened_pipe.h"

int ReopenPipeForWriting(int) {
    return -1;
}
