// Linux keeps the output in memory and gives back the pages of a prefix.
#include "platform/system/kept_output_file.h"

#include <fcntl.h>
#include <sys/mman.h>

int OpenKeptOutputFile() {
    return memfd_create("gridhost-stdout", MFD_CLOEXEC);
}

off_t ReleaseKeptOutput(int fd, off_t upTo, off_t) {
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, upTo & ~off_t{4095});
    return 0;
}
