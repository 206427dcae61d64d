// One boolean capability of the terminal's compiled terminfo entry, read as
// term(5) lays the entry out (the legacy format and the one with 32-bit
// numbers alike), without linking a terminfo library: the flags we need
// sit at fixed places in the entry's first bytes.
#pragma once

#include <cstddef>
#include <string>

enum class TerminfoFlag {
    Set,
    Unset,    // absent or cancelled
    Unknown,  // no entry found, or none that could be read
};

// The standard booleans' indices (term(5), ncurses' Caps order).
constexpr int kBackColorErase = 28;  // bce

// The boolean `index` of the entry held in `bytes`.
TerminfoFlag EntryFlag(const unsigned char* bytes, std::size_t size, int index);

// The directories searched for an entry, in ncurses' order: $TERMINFO,
// ~/.terminfo, each of $TERMINFO_DIRS (an empty one standing for the
// system's), then the system's (/etc/terminfo, /lib/terminfo,
// /usr/share/terminfo).
std::string TerminfoSearchPath(const char* terminfo, const char* home, const char* terminfoDirs);

// The boolean `index` of `term`'s entry, found along `searchPath` (a
// colon-separated list of directories, each laid out by first letter,
// "x/xterm", or by its hexadecimal code, "78/xterm"); the first entry
// found decides.
TerminfoFlag TerminalFlag(const char* term, const std::string& searchPath, int index);
