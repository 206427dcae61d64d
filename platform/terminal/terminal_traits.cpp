#include "platform/terminal/terminal_traits.h"

#include <cstring>

bool ErasesInBackground(const char* term, const char* screenSession, const char* tmux) {
    if (screenSession != nullptr && screenSession[0] != '\0') {
        return false;
    }
    const bool screenFamily = term != nullptr && std::strncmp(term, "screen", 6) == 0;
    const bool insideTmux = tmux != nullptr && tmux[0] != '\0';
    return !screenFamily || insideTmux;
}
