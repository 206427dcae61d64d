// The terminal a test plays on a pseudo-terminal of its own, for the tests
// of what the program asks the terminal and of its ways out to the shell:
// the sequences it sends and answers, answering as kitty does, and a
// job-control shell around the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pty_child.h"
#include "tests/support/scratch_directory.h"

constexpr char kQuery[] = "\x1b[?u\x1b[c";
constexpr char kKittyAnswer[] = "\x1b[?0u\x1b[?62;22c";
constexpr char kDeviceAnswer[] = "\x1b[?62;22c";
constexpr char kPush[] = "\x1b[>11u";
constexpr char kPop[] = "\x1b[<u";
constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[?1049l";

// Counts Enter presses; on Escape reports them on standard error and ends.
constexpr char kCounter[] = R"(
local enters = 0
function Update()
  if IsEnterPressed() then enters = enters + 1 end
  if IsEscapePressed() then WriteDebug('enters=' .. enters) return true end
end
function Draw() end
)";

// Busy in Update for good once it has run twice: the frame loop polls no
// more, and only the terminal's side can see the keys.
constexpr char kBusy[] = R"(
local updates = 0
function Update() updates = updates + 1 if updates > 2 then while true do end end end
function Draw() end
)";

// A scratch directory holding `script` as the start file.
struct ScriptDirectory {
    explicit ScriptDirectory(const std::string& script) : scratch() {
        WriteFile(scratch.Path() + "/FilesToLoad.lua", script);
    }
    ScratchDirectory scratch;
};

// The terminal the test plays: 90 x 30, answering nothing by itself; the
// program's standard error goes to stderr.txt in `directory`.
ChildOptions QueriesTerminal(const std::string& directory);

// The wait status once the program has ended, or -1 after `timeoutMs`.
int ExitStatus(PtyChild& terminal, int timeoutMs = 5000);

// Answers the start-up queries as kitty does; true once the program has
// pushed its keyboard flags.
bool AnswerAsKitty(PtyChild& terminal);

// Sends `bytes`, then gives the frame loop a few polls to see them.
// Presses apart as a hand makes them: sooner, without release reports, the
// bytes would be a key held down and repeating.
void Press(PtyChild& terminal, const std::string& bytes);

// A job-control shell script around the program, as a user's shell is:
// `lines` run with @ standing for the program, in the script's directory.
std::string ShellScript(const std::string& directory, const std::string& lines);

// Reads the program's output until `path` holds `text`.
bool WaitForFile(PtyChild& terminal, const std::string& path, const std::string& text);

// Plays kitty on a link slow enough that what it sent before it took the
// flags' pop in arrives after the pop went out: it waits for the pop after
// `from`, then sends `inFlight` a link delay later, and then, as a terminal
// answers in order, the device attributes if they were asked for after the
// pop.
void PopWithReleasesInFlight(PtyChild& terminal, std::size_t from, const std::string& inFlight);

// After each way out the shell reads what is waiting, as its prompt would,
// into `file`.
std::string ReadLeftInto(const std::string& file);

// A terminal at the far end of a link with a round trip of `roundTripMs`:
// what the program writes reaches it half a round trip later, and it
// answers at once, as xterm does (the cursor position, the device
// attributes; no keyboard protocol), so that each answer reaches the
// program a round trip after its question went out; what is typed reaches
// the program half a round trip after it is typed.
class SlowLink {
public:
    SlowLink(PtyChild& terminal, int roundTripMs);

    // Types `bytes` now.
    void Type(const std::string& bytes);
    // Plays the link for `ms`.
    void Play(int ms);
    // Plays until the program's output holds `text` after `from`; false
    // after `timeoutMs`.
    bool PlayUntil(const std::string& text, int timeoutMs = 5000, std::size_t from = 0);
    // Plays until `path` holds `text`; false after `timeoutMs`.
    bool PlayUntilFile(const std::string& path, const std::string& text, int timeoutMs = 8000);
    // Plays until the child has ended; false after `timeoutMs`.
    bool PlayUntilExit(int timeoutMs = 8000);
    // Answers sent so far.
    int Answers() const { return answers; }

private:
    void Arrive(std::int64_t at, const std::string& bytes);
    void Pump(int waitMs);

    PtyChild& terminal;
    int roundTripMs;
    std::size_t scanned;  // output looked at for questions up to here
    int answers;
    std::vector<std::pair<std::int64_t, std::string>> arriving;  // at that time (ms), in order
};

// After the program, a shell over a slow link reads what reaches it for
// a while, as an interactive shell would, into `file`: answers a round
// trip late included.
std::string ReadSlowLeftInto(const std::string& file);
