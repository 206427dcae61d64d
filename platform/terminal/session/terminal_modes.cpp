#include "platform/terminal/session/terminal_modes.h"

#include <iterator>
#include <unistd.h>

#include "platform/api/grid_size.h"
#include "platform/terminal/render/decimal.h"
#include "platform/terminal/session/session_log.h"

namespace {

// The colours reset and the cursor at the start of the grid's last row:
// "\x1b[0m\x1b[<rows>;1H", then a line feed.
struct BelowGrid {
    char bytes[24];
};

// Copies `text` to `out`, without its end; returns how many it copied.
constexpr int CopyText(const char* text, char* out) {
    int count = 0;
    for (; text[count] != '\0'; ++count) {
        out[count] = text[count];
    }
    return count;
}

constexpr BelowGrid LeavingBelowGrid() {
    BelowGrid below{};
    int at = CopyText("\x1b[0m\x1b[", below.bytes);
    at += WriteDecimal(kGridRows, below.bytes + at);
    CopyText(";1H\n", below.bytes + at);
    return below;
}
constexpr BelowGrid kBelowGrid = LeavingBelowGrid();

// Kitty keyboard flags: disambiguate, report event types, all keys as codes
// (1 + 2 + 8); for a game that reads every key, their text as well (+ 16).
// The flags are pushed on entering the screen and popped on leaving it.
const char kKittyKeys[] = "\x1b[>11u";
const char kKittyEveryKey[] = "\x1b[>27u";

struct Mode {
    const char* on;
    const char* off;
    bool kittyOnly;
    const char* name;  // in the diagnostic log
};

// In the order they are turned on; turned off in reverse.
const Mode kModes[] = {
    {"\x1b[?1049h", "\x1b[?1049l", false, "alternate-screen"},  // the alternate screen
    {"\x1b[?25l", "\x1b[?25h", false, "hidden-cursor"},      // no cursor
    // The renderer's colours, and a synchronized update a frame cut short
    // by a signal left open: nothing to turn on.
    {"", "\x1b[0m\x1b[?2026l", false, "colours-and-update"},
    {"\x1b[?7l", "\x1b[?7h", false, "no-autowrap"},  // no autowrap: the bottom-right cell must not scroll
    // Every mouse movement; the button-only forms go off with it.
    {"\x1b[?1003h", "\x1b[?1003l\x1b[?1002l\x1b[?1000l", false, "mouse-motion"},
    {"\x1b[?1006h", "\x1b[?1006l", false, "sgr-mouse"},  // mouse reports in SGR form
    // Pastes bracketed, so that their line breaks are not Enter presses.
    {"\x1b[?2004h", "\x1b[?2004l", false, "bracketed-paste"},
    // Where the alternate screen is missing (GNU screen by default) the
    // last picture stays: what comes after it starts on a fresh line below
    // it, not glued to its bottom-right cell. Elsewhere this happens on the
    // alternate screen and is thrown away with it. The cursor goes to the
    // grid's last row (a shorter terminal takes its own last); the line
    // feed scrolls where that is the screen's last too.
    {"", kBelowGrid.bytes, false, "below-grid"},
    // Kitty keyboard flags (for a game that reads every key, kKittyEveryKey).
    {kKittyKeys, "\x1b[<u", true, "kitty-keys"},
    // CAN abandons any sequence that a frame cut short by a signal left open.
    {"", "\x18", false, "cancel"},
};

}  // namespace

std::string ModesOn(bool common, bool kitty, bool everyKey) {
    std::string bytes;
    for (const Mode& mode : kModes) {
        if (mode.kittyOnly ? kitty : common) {
            bytes += mode.kittyOnly && everyKey ? kKittyEveryKey : mode.on;
        }
    }
    return bytes;
}

std::string KittyEveryKeyNow() {
    // The flags pushed on entering, changed in their place: leaving pops
    // them as ever.
    return "\x1b[=27;1u";
}

std::string ModesOff(bool kitty) {
    std::string bytes;
    for (auto mode = std::rbegin(kModes); mode != std::rend(kModes); ++mode) {
        if (!mode->kittyOnly || kitty) {
            bytes += mode->off;
        }
    }
    return bytes;
}

void LogModes(SessionLog& log, bool on, bool common, bool kitty) {
    if (!log.On()) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kModes); ++i) {
        const Mode& mode = kModes[on ? i : std::size(kModes) - 1 - i];
        // A row with nothing to turn on only turns something off.
        if ((mode.kittyOnly ? kitty : common) && *(on ? mode.on : mode.off) != '\0') {
            log.Mode(mode.name, on);
        }
    }
}

termios RawSettings(const termios& before, bool signalKeys) {
    termios raw = before;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    if (!signalKeys) {
        raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    // The stop key comes to us as a byte: the stop must wait until what
    // the terminal has in flight is read, while the whole job still runs
    // in the foreground (see DropInputInFlight).
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}
