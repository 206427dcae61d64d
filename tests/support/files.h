// Whole files written and read in one call; a file that cannot be written
// ends the process, since no test means anything after that.
#pragma once

#include <string>

// Writes `text` to `path`, making the folders on the way.
void WriteFile(const std::string& path, const std::string& text);
// The file's bytes; empty if it cannot be read.
std::string ReadFile(const std::string& path);
