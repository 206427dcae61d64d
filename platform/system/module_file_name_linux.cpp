// Linux tells a program its own path through /proc.
#include "platform/api/module_file_name.h"

#include <unistd.h>

void NoteProgramArgument(const char*) {}

DWORD GetModuleFileNameA(void*, char* fileName, DWORD size) {
    if (size == 0) {
        return 0;
    }
    const ssize_t length = readlink("/proc/self/exe", fileName, size - 1);
    if (length <= 0) {
        fileName[0] = '\0';
        return 0;
    }
    fileName[length] = '\0';
    return static_cast<DWORD>(length);
}
