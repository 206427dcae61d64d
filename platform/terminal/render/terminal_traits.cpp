#include "platform/terminal/render/terminal_traits.h"

#include <cstring>

const char* MissingTerminal(bool inputIsTerminal, bool outputIsTerminal, const char* term) {
    if (!inputIsTerminal) {
        return "standard input is not a terminal";
    }
    if (!outputIsTerminal) {
        return "standard output is not a terminal";
    }
    if (term != nullptr && std::strcmp(term, "dumb") == 0) {
        return "TERM is dumb";
    }
    return nullptr;
}

bool ErasesInBackground(const char* term, const char* screenSession, const char* tmux, TerminfoFlag entry) {
    const bool screenFamily = term != nullptr && std::strncmp(term, "screen", 6) == 0;
    if (screenSession != nullptr && screenSession[0] != '\0') {
        return screenFamily && entry == TerminfoFlag::Set;
    }
    if ((tmux != nullptr && tmux[0] != '\0') || (term != nullptr && std::strcmp(term, "xterm-kitty") == 0)) {
        return true;
    }
    if (entry != TerminfoFlag::Unknown) {
        return entry == TerminfoFlag::Set;
    }
    return !screenFamily;
}
