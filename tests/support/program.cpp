#include "tests/support/program.h"

std::string GridhostProgram() {
    return GRIDHOST_BINARY;
}
