// The literal paths a Lua script's code names in the calls that take a
// file name, found without running it: what it loads or reads (LoadFile,
// dofile, loadfile, io.lines, io.input, io.open for reading) and what it
// writes (io.open with a mode holding "w", "a" or "+", io.output,
// os.rename, os.remove). Comments are skipped, and so is a path inside the
// text of another string; a string with escapes in it is no path here.
// Pure: a function of the script's bytes.
#pragma once

#include <string>
#include <vector>

struct NamedPath {
    std::string path;
    int line = 0;
    bool written = false;
};

std::vector<NamedPath> NamedPaths(const std::string& script);
