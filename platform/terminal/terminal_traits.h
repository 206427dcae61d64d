// What the environment tells of the terminal beyond its size.
#pragma once

// Whether erased cells take the current background colour (bce). GNU screen
// does not by default: inside it (STY set), or under a TERM of its family
// outside tmux (which does), blanks are written out instead of erased.
bool ErasesInBackground(const char* term, const char* screenSession, const char* tmux);
