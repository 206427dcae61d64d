// FilesToPack.txt, the game's own word on what its package holds: one path
// a line, relative to the game's folder, with '/' between names; blank lines
// and lines starting with '#' are skipped; "-PATH" leaves PATH out. Pure.
#pragma once

#include <string>
#include <vector>

constexpr char kPackListName[] = "FilesToPack.txt";

struct PackListEntry {
    int line = 0;
    // A "-" line: the path is left out.
    bool leave = false;
    std::string path;
};

std::vector<PackListEntry> ParsePackList(const std::string& text);
