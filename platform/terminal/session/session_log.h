// The diagnostic log that GRIDHOST_LOG=FILE asks for: one line for each
// thing below the script a bug report needs, so that the report becomes
// bytes a test can feed the decoder again. Off (no file, no work) unless
// opened. Each line is "SECONDS KIND TEXT", SECONDS since the log opened
// on the monotonic clock (nine decimals), one write each, so that threads
// may log too; never from a signal handler. The kinds:
//   in HEX [came=END:SECONDS,...]
//                 a poll's bytes read (none: a poll that found nothing),
//                 at the time the decoder was given; where the key relay
//                 read them, when each run of them came: those before END
//                 (counted from the poll's first) at SECONDS, "?" when
//                 that is not known
//   key ...       a key record: vk=N down|up repeat=N char=U+XXXX state=0xX
//   mouse ...     a mouse record: X,Y buttons=0xX flags=0xX state=0xX
//   device-answer, keyboard-flags N, cursor-row N, signal NAME
//                 what the decoder found besides records
//   frame ...     the renderer's choice: repaint, scroll, clear, erase and
//                 erase-below counts, bytes=N written
//   mode NAME on|off   a terminal mode switched
//   fail CALL errno=N TEXT   a system call that failed
//   decoder NAME N, decoder reset   the input decoder's settings
//   start TERM=... clock=S   the session's start, and what the monotonic
//                 clock read then, which a replay adds back to the times
//   end           the session's end
// The format is docs/script-guide.md's ("Debugging").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/windows_console_api.h"
#include "platform/terminal/input/input_decoder.h"

struct FrameChoice;

class SessionLog {
public:
    SessionLog();
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Starts the log in `path`, emptied first; false (errno set) when it
    // cannot be opened.
    bool Open(const char* path);
    bool On() const { return fd >= 0; }
    // The monotonic clock's reading when the log opened.
    std::int64_t StartNs() const { return startNs; }

    // `nowNs` is the monotonic clock's reading the decoder was given.
    void Bytes(std::int64_t nowNs, const char* bytes, std::size_t count,
               const std::vector<ArrivalRun>* arrivals = nullptr);
    void Record(const INPUT_RECORD& record);
    void DeviceAnswer();
    void KeyboardFlags(int flags);
    void CursorRow(int row);
    void Signal(InputSignal signal);
    void Frame(const FrameChoice& choice, std::size_t bytes);
    void Mode(const char* name, bool on);
    // `call` failed with `error` (an errno value).
    void Failed(const char* call, int error);
    // A line of `kind` and `text` as they are.
    void Line(const char* kind, const char* text);

private:
    void Write(std::int64_t nowNs, const char* kind, const char* text, std::size_t length);

    int fd;
    std::int64_t startNs;
    std::string line;  // the latest "in" line, kept for its room
};

// A "decoder" line: the setting `name` of the input decoder is now
// `value` ("every-key 1"); "decoder reset" is a Reset.
void LogDecoderSetting(SessionLog& log, const char* name, int value);

// A log line split up; false for a line that is none (a comment, garbage).
struct LogLine {
    std::int64_t ns;
    std::string kind;
    std::string text;
};
bool ParseLogLine(const std::string& line, LogLine& parsed);
// The bytes of an "in" line's text and, with their times plus `clockNs`
// (the start line's clock), the runs it says they came in; false when it
// is none.
bool ParseLogBytes(const std::string& text, std::int64_t clockNs, std::string& bytes,
                   std::vector<ArrivalRun>& arrivals);
