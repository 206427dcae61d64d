// The terminal's current colours and looks (its "pen"), and the shortest
// SGR code that changes them to a console attribute's.
#pragma once

#include <string>

#include "platform/api/windows_console_api.h"

struct Pen {
    // Unknown: anything may be set; Default: just after SGR 0, the
    // terminal's own colours; Set: the colours of `attributes`.
    enum class State : unsigned char { Unknown, Default, Set };
    State state;
    WORD attributes;

    static Pen Of(WORD attributes) { return Pen{State::Set, attributes}; }
};

// The code that turns `from` into `to` (both colours, reverse video and
// underline of a console attribute), written into `buffer` (at least 24
// bytes); returns its length, 0 when nothing changes.
int AttributeCodes(const Pen& from, WORD to, char* buffer);
void AppendAttributeCodes(const Pen& from, WORD to, std::string& out);
