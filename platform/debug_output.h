// Stand-in for the debugger output.
#pragma once

void OutputDebugStringA(const char* text);
