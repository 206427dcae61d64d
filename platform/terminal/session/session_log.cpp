/*
 * Turns what happens below the script into text lines, and such lines back into values. Open sets
 * the descriptor and the clock reading that line times count from; until it succeeds, fd is -1 and
 * the logging methods write nothing. Bytes brings the time it was given, the other methods go
 * through Line, which takes the present time, and both end in Write, the one place that writes to
 * the file. ParseLogLine and ParseLogBytes undo the format, so a change to the layout has to be
 * made on both sides.
 */
#include "platform/terminal/session/session_log.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal/render/renderer.h"
#include "platform/terminal/session/monotonic_clock.h"

namespace {

// The fraction is padded to nine digits, so 1'000'000'005 ns gives "1.000000005"; ParseLogLine
// reads the digits after the point as a plain count of nanoseconds and relies on that padding.
void AppendSeconds(std::int64_t ns, std::string& out) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%09" PRId64, ns / 1'000'000'000, ns % 1'000'000'000);
    out += text;
}

}  // namespace

SessionLog::SessionLog() : fd(-1), startNs(0) {}

SessionLog::~SessionLog() {
    if (fd >= 0) {
        // The last line has to go out while the descriptor is still open.
        Line("end", "");
        close(fd);
    }
}

bool SessionLog::Open(const char* path) {
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    startNs = MonotonicNanoseconds();
    return fd >= 0;
}

// Expects an open log: Line and Bytes check fd before they call it.
void SessionLog::Write(std::int64_t nowNs, const char* kind, const char* text, std::size_t length) {
    std::string whole;
    AppendSeconds(nowNs - startNs, whole);
    whole += ' ';
    whole += kind;
    // An empty text leaves out its space too, so a poll that read nothing is just the time and
    // "in".
    if (length > 0) {
        whole += ' ';
        whole.append(text, length);
    }
    whole += '\n';
    // One write, so that lines from threads do not mix; a log that cannot
    // be written loses the line, and the session goes on as without one.
    for (std::size_t sent = 0; sent < whole.size();) {
        const ssize_t written = write(fd, whole.data() + sent, whole.size() - sent);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        // After a short write the loop sends the rest, and only then can another thread's line
        // come between.
        sent += static_cast<std::size_t>(written);
    }
}

void SessionLog::Line(const char* kind, const char* text) {
    if (fd >= 0) {
        Write(MonotonicNanoseconds(), kind, text, std::strlen(text));
    }
}

// The hex text is built in the member `line`, so two threads must not be in here at once; the
// other methods format in buffers of their own.
void SessionLog::Bytes(std::int64_t nowNs, const char* bytes, std::size_t count,
                       const std::vector<ArrivalRun>* arrivals) {
    if (fd < 0) {
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    line.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        // High half first: the byte 0x1b becomes "1b".
        line += kHex[byte >> 4];
        line += kHex[byte & 15];
    }
    // Two runs, the second of unknown time, come out as " came=3:1.500000000,5:?"; a poll without
    // bytes lists no runs.
    for (std::size_t i = 0; arrivals != nullptr && count > 0 && i < arrivals->size(); ++i) {
        const ArrivalRun& run = (*arrivals)[i];
        line += i == 0 ? " came=" : ",";
        line += std::to_string(run.end);
        line += ':';
        // A negative time stands for unknown, and ParseLogBytes turns the "?" back into -1.
        if (run.ns >= 0) {
            AppendSeconds(run.ns - startNs, line);
        } else {
            line += '?';
        }
    }
    Write(nowNs, "in", line.data(), line.size());
}

void SessionLog::Record(const INPUT_RECORD& record) {
    if (fd < 0) {
        return;
    }
    char text[128];
    // EventType says which member of the union holds the record, so it is tested before either is
    // read.
    if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        std::snprintf(text, sizeof text, "vk=%u %s repeat=%u char=U+%04X state=0x%lx",
                      static_cast<unsigned>(key.wVirtualKeyCode), key.bKeyDown ? "down" : "up",
                      static_cast<unsigned>(key.wRepeatCount), static_cast<unsigned>(key.uChar.UnicodeChar),
                      static_cast<unsigned long>(key.dwControlKeyState));
        Line("key", text);
    } else if (record.EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        std::snprintf(text, sizeof text, "%d,%d buttons=0x%lx flags=0x%lx state=0x%lx",
                      mouse.dwMousePosition.X, mouse.dwMousePosition.Y,
                      static_cast<unsigned long>(mouse.dwButtonState), static_cast<unsigned long>(mouse.dwEventFlags),
                      static_cast<unsigned long>(mouse.dwControlKeyState));
        Line("mouse", text);
    } else {
        std::snprintf(text, sizeof text, "type=%u", static_cast<unsigned>(record.EventType));
        Line("record", text);
    }
}

void SessionLog::DeviceAnswer() {
    Line("device-answer", "");
}

void SessionLog::KeyboardFlags(int flags) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", flags);
    Line("keyboard-flags", text);
}

void SessionLog::CursorRow(int row) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", row);
    Line("cursor-row", text);
}

void SessionLog::Signal(InputSignal signal) {
    // Whatever is neither Interrupt nor Quit is logged as "suspend", so a further signal would
    // need a case here.
    Line("signal", signal == InputSignal::Interrupt ? "interrupt" : signal == InputSignal::Quit ? "quit" : "suspend");
}

void SessionLog::Frame(const FrameChoice& choice, std::size_t bytes) {
    if (fd < 0) {
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text, "repaint=%d scroll=%d clear=%d erase=%d erase-below=%d bytes=%zu",
                  choice.repaint ? 1 : 0, choice.scrollShift, choice.clear ? 1 : 0, choice.erases,
                  choice.erasesBelow, bytes);
    Line("frame", text);
}

void SessionLog::Mode(const char* name, bool on) {
    if (fd < 0) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %s", name, on ? "on" : "off");
    Line("mode", text);
}

// The caller passes the error as a value, so later calls that change errno do not alter what is
// logged.
void SessionLog::Failed(const char* call, int error) {
    if (fd < 0) {
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%s errno=%d %s", call, error, std::strerror(error));
    Line("fail", text);
}

void LogDecoderSetting(SessionLog& log, const char* name, int value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", name, value);
    log.Line("decoder", text);
}

// For "12.000000005 in 1b" the time takes 12 characters, so `used` is 12, the kind "in" starts at
// 13 and the text "1b" at 16.
bool ParseLogLine(const std::string& line, LogLine& parsed) {
    long long seconds = 0;
    long long nanoseconds = 0;
    int used = 0;
    // A line that ends right after its time is refused before the character behind it is looked
    // at.
    if (std::sscanf(line.c_str(), "%lld.%9lld%n", &seconds, &nanoseconds, &used) != 2 ||
        static_cast<std::size_t>(used) >= line.size() || line[static_cast<std::size_t>(used)] != ' ') {
        return false;
    }
    parsed.ns = seconds * 1'000'000'000 + nanoseconds;
    const std::size_t kindStart = static_cast<std::size_t>(used) + 1;
    const std::size_t kindEnd = line.find(' ', kindStart);
    // Without a second space kindEnd is npos, and substr stops at the line's end, which gives
    // "end" its kind and an empty text.
    parsed.kind = line.substr(kindStart, kindEnd - kindStart);
    parsed.text = kindEnd == std::string::npos ? std::string() : line.substr(kindEnd + 1);
    // Two spaces after the time leave the kind empty, and the line is refused.
    return !parsed.kind.empty();
}

// When this returns false, `bytes` and `arrivals` may hold what was parsed before the bad part.
bool ParseLogBytes(const std::string& text, std::int64_t clockNs, std::string& bytes,
                   std::vector<ArrivalRun>& arrivals) {
    bytes.clear();
    arrivals.clear();
    // Without a space find gives npos, which min turns into the whole length; an empty text is
    // thus a valid poll of no bytes.
    const std::size_t hexEnd = std::min(text.find(' '), text.size());
    if (hexEnd % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < hexEnd; i += 2) {
        unsigned value = 0;
        // Both digits are checked first because sscanf's %2x alone would also accept a leading
        // space or a sign, as in "+5".
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            std::sscanf(text.c_str() + i, "%2x", &value) != 1) {
            return false;
        }
        bytes += static_cast<char>(value);
    }
    if (hexEnd == text.size()) {
        return true;
    }
    if (text.compare(hexEnd, 6, " came=") != 0) {
        return false;
    }
    for (std::size_t at = hexEnd + 6; at < text.size();) {
        unsigned long long end = 0;
        long long seconds = 0;
        long long nanoseconds = 0;
        int used = 0;
        ArrivalRun run{0, -1};
        // The %n comes last, so `used` stays 0 unless the whole run matched. In the second form
        // sscanf returns 1 as soon as the number is read, and only a nonzero `used` shows that
        // ":?" followed.
        if (std::sscanf(text.c_str() + at, "%llu:%lld.%9lld%n", &end, &seconds, &nanoseconds, &used) == 3) {
            run.ns = clockNs + seconds * 1'000'000'000 + nanoseconds;
        } else if (std::sscanf(text.c_str() + at, "%llu:?%n", &end, &used) != 1 || used == 0) {
            return false;
        }
        run.end = static_cast<std::size_t>(end);
        arrivals.push_back(run);
        at += static_cast<std::size_t>(used);
        if (at < text.size() && (text[at] != ',' || ++at == text.size())) {
            return false;  // runs are separated by commas, and one follows each
        }
    }
    return true;
}
