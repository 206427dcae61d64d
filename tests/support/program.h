// Where the program under test is: the one built beside these tests.
#pragma once

#include <string>

std::string GridhostProgram();
