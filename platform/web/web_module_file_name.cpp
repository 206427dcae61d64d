// The page starts the program in the game's folder, and the program counts
// as lying there: its path is that folder and its name. Scripts cannot
// change the current directory, so the answer stays the same for the run.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/api/module_file_name.h"

namespace {

constexpr char kProgramName[] = "/gridhost";

}  // namespace

void NoteProgramArgument(const char*) {}

DWORD GetModuleFileNameA(void*, char* fileName, DWORD size) {
    if (size == 0) {
        return 0;
    }
    if (getcwd(fileName, size) == nullptr) {
        fileName[0] = '\0';
        return 0;
    }
    std::size_t length = std::strlen(fileName);
    if (length == 1) {
        length = 0;  // the root: no second slash
    }
    const std::size_t room = size - 1 - length;
    const std::size_t nameLength = std::min(room, sizeof kProgramName - 1);
    std::memcpy(fileName + length, kProgramName, nameLength);
    length += nameLength;
    fileName[length] = '\0';
    return static_cast<DWORD>(length);
}
