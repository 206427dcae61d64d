// What the environment tells of the terminal beyond its size.
#pragma once

// Why there is no terminal to show the picture on and read keys from, as a
// phrase ("standard input is not a terminal"); null when there is one.
const char* MissingTerminal(bool inputIsTerminal, bool outputIsTerminal, const char* term);

// Whether erased cells take the current background colour (bce). GNU screen
// does not by default: inside it (STY set), or under a TERM of its family
// outside tmux (which does), blanks are written out instead of erased.
bool ErasesInBackground(const char* term, const char* screenSession, const char* tmux);
