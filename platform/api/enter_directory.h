// Makes a folder the current directory, before anything else runs.
#pragma once

#include <string>

// False, with the system's reason in `reason`, when `path` cannot be
// entered (missing, not a folder, not allowed).
bool EnterDirectory(const std::string& path, std::string& reason);
