// A session logged with GRIDHOST_LOG in a real terminal replays as a test:
// the log's byte lines, fed to the input decoder alone with the decoder
// settings the log gives, make exactly the events the log recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/terminal/input/input_decoder.h"
#include "platform/terminal/session/session_log.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/end_to_end/tmux_program_run.h"
#include "tests/support/files.h"

namespace {

bool IsEvent(const std::string& kind) {
    return kind == "key" || kind == "mouse" || kind == "device-answer" || kind == "keyboard-flags" ||
           kind == "cursor-row" || kind == "signal";
}

// The log's event lines, kind and text, one a line.
std::string Events(const std::vector<LogLine>& lines) {
    std::string events;
    for (const LogLine& line : lines) {
        if (IsEvent(line.kind)) {
            events += line.kind + " " + line.text + "\n";
        }
    }
    return events;
}

std::vector<LogLine> ReadLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream in(ReadFile(path));
    std::string text;
    LogLine line;
    while (std::getline(in, text)) {
        if (ParseLogLine(text, line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Feeds the log's byte lines to a decoder of its own, set as the log says,
// each at its time; the events it reports go to a second log.
std::vector<LogLine> Replay(const std::vector<LogLine>& logged, const std::string& replayPath) {
    SessionLog log;
    EXPECT_TRUE(log.Open(replayPath.c_str()));
    InputEvents events;
    events.context = &log;
    events.record = [](void* to, const INPUT_RECORD& record) { static_cast<SessionLog*>(to)->Record(record); };
    events.deviceAnswer = [](void* to) { static_cast<SessionLog*>(to)->DeviceAnswer(); };
    events.keyboardFlags = [](void* to, int flags) { static_cast<SessionLog*>(to)->KeyboardFlags(flags); };
    events.cursorRow = [](void* to, int row) { static_cast<SessionLog*>(to)->CursorRow(row); };
    events.signalRequest = [](void* to, InputSignal signal) { static_cast<SessionLog*>(to)->Signal(signal); };
    InputDecoder decoder;
    decoder.SetEvents(events);
    std::int64_t clock = 0;
    for (const LogLine& line : logged) {
        std::string bytes;
        std::vector<ArrivalRun> arrivals;
        if (line.kind == "start") {
            const std::size_t at = line.text.find("clock=");
            long long seconds = 0;
            long long nanoseconds = 0;
            EXPECT_EQ(std::sscanf(line.text.c_str() + at + 6, "%lld.%9lld", &seconds, &nanoseconds), 2) << line.text;
            clock = seconds * 1'000'000'000 + nanoseconds;
        } else if (line.kind == "decoder") {
            char name[32] = "";
            int value = 0;
            if (line.text == "reset") {
                decoder.Reset();
            } else if (std::sscanf(line.text.c_str(), "%31s %d", name, &value) == 2) {
                const std::string setting = name;
                if (setting == "every-key") decoder.SetEveryKey(value != 0);
                else if (setting == "exact-keys") decoder.SetExactKeys(value != 0);
                else if (setting == "suspend-byte") decoder.SetSuspendByte(value);
                else ADD_FAILURE() << "unknown setting " << line.text;
            }
        } else if (line.kind == "in") {
            EXPECT_TRUE(ParseLogBytes(line.text, clock, bytes, arrivals)) << line.text;
            decoder.Decode(bytes.data(), bytes.size(), clock + line.ns, arrivals.empty() ? nullptr : &arrivals);
        }
    }
    return ReadLog(replayPath);
}

// A game that reads every key and shows how many presses it saw.
constexpr char kEveryKeyGame[] = R"(
local gridhost = require("gridhost")
local presses, escapes = 0, 0
function Update()
  for _, name in ipairs({"a", "space", "enter", "up", "tab"}) do
    if gridhost.IsKeyPressed(name) then presses = presses + 1 end
  end
  if IsEscapePressed() then escapes = escapes + 1 end
  if escapes >= 3 then return true end
end
function Draw()
  Clear()
  local s = string.format("P%d X%d T%s", presses, escapes, gridhost.GetTypedText())
  for i = 1, #s do DrawSquare(i, 1, s:sub(i, i), Colors.White, Colors.Black) end
end
)";

TEST(LogReplayTest, ALoggedSessionDecodesAgainToTheEventsItLogged) {
    ScratchDirectory logs;
    const std::string logPath = logs.Path() + "/session.log";
    {
        ProgramRun run(kEveryKeyGame, "GRIDHOST_LOG=" + logPath + " ");
        TmuxPane& pane = *run.pane;
        ASSERT_TRUE(WaitForRow(pane, 0, "P0 X0")) << pane.Capture();
        // Taps, several keys in one read, a hold (a key's bytes repeating),
        // an arrow, the mouse, a paste and Escapes, as people give them.
        SendApart(pane, "a");
        SendApart(pane, " \r");
        for (int i = 0; i < 12; ++i) {
            pane.SendBytes("a");
            usleep(33 * 1000);
        }
        usleep(300 * 1000);
        SendApart(pane, "\x1b[A");
        SendApart(pane, "\x1b[<0;5;3M\x1b[<0;5;3m");
        SendApart(pane, "\x1b[200~pasted\x1b[201~");
        SendApart(pane, "\t");
        ASSERT_TRUE(WaitForRow(pane, 0, "P")) << pane.Capture();
        for (int i = 0; i < 3; ++i) {
            SendApart(pane, "\x1b");
            usleep(200 * 1000);
        }
        ASSERT_TRUE(pane.WaitForExit(10000)) << pane.Capture();
        EXPECT_EQ(pane.ExitStatus(), 0);
    }
    const std::vector<LogLine> logged = ReadLog(logPath);
    const std::string expected = Events(logged);
    // The run logged what it was given: a key of each kind, the mouse, the
    // terminal's answers to the start-up questions.
    for (const char* event : {"key vk=65 down", "key vk=0 down repeat=1 char=U+0070", "key vk=38 down",
                              "key vk=27 down", "mouse 4,2 buttons=0x1", "device-answer", "cursor-row"}) {
        EXPECT_NE(expected.find(event), std::string::npos) << event << " not in\n" << expected;
    }
    const std::string replayed = Events(Replay(logged, logs.Path() + "/replay.log"));
    EXPECT_EQ(replayed, expected);
}

}  // namespace
