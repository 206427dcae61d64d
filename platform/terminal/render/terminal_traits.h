// What the environment tells of the terminal beyond its size.
#pragma once

#include "platform/terminal/render/terminfo_entry.h"

// Why there is no terminal to show the picture on and read keys from, as a
// phrase ("standard input is not a terminal"); null when there is one.
const char* MissingTerminal(bool inputIsTerminal, bool outputIsTerminal, const char* term);

// Whether erased cells take the current background colour (bce); where they
// do not, blanks are written out instead of erased. The terminfo entry of
// TERM says (`entry`, see terminfo_entry.h), but for the terminals that
// know better. Inside GNU screen (STY set), which does not by default, only
// an entry of its own family that has bce (screen-bce, for `defbce on`)
// says yes. tmux (TMUX set) and kitty (TERM xterm-kitty) erase in the
// current background, but their entries lack bce for its other half (a
// line scrolled in takes the current background too), which the renderer
// never needs: it resets the colours before it scrolls. Without an entry
// it is guessed from TERM: not under screen's family.
bool ErasesInBackground(const char* term, const char* screenSession, const char* tmux, TerminfoFlag entry);
