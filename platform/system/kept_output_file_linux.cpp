// Linux keeps the output in memory and gives back the pages of a prefix.
#include "platform/system/kept_output_file.h"

#include <fcntl.h>
#include <sys/mman.h>

int OpenKeptOutputFile() {
    return memfd_create("gridhost-stdout", MFD_CLOEXEC);
}

void ReleaseKeptOutput(int fd, off_t upTo) {
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, upTo & ~off_t{4095});
}
