// The pictures of a run: a recording of known passes played back headless
// with --gif, --png and --cast, and the three files read back by readers
// not our own (Pillow and Python's standard library through
// read_pictures.py, libvterm for the asciicast's bytes): frames, delays
// with the idle pause shortened, size, palette, the cast's header and
// events, and what its bytes show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "record/recording_writer.h"
#include "tests/end_to_end/tmux_pane.h"
#include "tests/support/emulated_screen.h"

namespace {

// Each Draw shows how many Updates came before it; the last picture fills
// the screen with seemingly random coloured characters (tables of the GIF's
// and PNG's compressors fill up and start again).
constexpr char kGame[] = R"(
local updates = 0
function Update() updates = updates + 1 end
function Draw()
  Clear()
  if updates == 5 then
    local n = 12345
    for y = 1, HEIGHT do for x = 1, WIDTH do
      n = (n * 1103515245 + 12345) % 2147483648
      DrawSquare(x, y, string.char(33 + n % 200), n % 16, math.floor(n / 16) % 16)
    end end
  end
  local s = "U" .. updates
  for i = 1, #s do DrawSquare(i, 1, s:sub(i, i), Colors.White, Colors.DarkBlue) end
  DrawSquare(WIDTH, HEIGHT, "\219", Colors.Red, Colors.Black)
end
)";

recording::Event Pass(recording::PassKind kind, std::uint64_t delayMs) {
    recording::Event event;
    event.type = recording::Event::Type::Pass;
    event.pass = kind;
    event.delayMs = delayMs;
    return event;
}

// Draws at 0, 40, 73 (the same picture), 5073 (after a pause of five
// seconds) and 5173 ms, with updates between.
std::string KnownRun() {
    using recording::PassKind;
    recording::Header header;
    header.program = "test";
    header.platform = "posix";
    recording::RecordingWriter writer(header);
    const std::vector<recording::Event> events = {
        Pass(PassKind::Draw, 0),        Pass(PassKind::Step, 0), Pass(PassKind::Step, 0),
        Pass(PassKind::Draw, 40),       Pass(PassKind::Draw, 33), Pass(PassKind::Step, 0),
        Pass(PassKind::Draw, 5000),     Pass(PassKind::Step, 0), Pass(PassKind::StepAndDraw, 100),
    };
    for (const recording::Event& event : events) {
        writer.Add(event);
    }
    recording::Event end;
    end.type = recording::Event::Type::End;
    writer.Add(end);
    writer.EndRepeat();
    return writer.Bytes();
}

// The JSON strings of the asciicast's events, decoded (the writer escapes
// only control characters, quotes and backslashes).
std::string CastOutput(const std::string& cast) {
    std::string bytes;
    std::size_t at = cast.find('\n');
    while ((at = cast.find(", \"o\", \"", at)) != std::string::npos) {
        for (at += 8; cast[at] != '"'; ++at) {
            if (cast[at] == '\\') {
                ++at;
                if (cast[at] == 'u') {
                    bytes.push_back(static_cast<char>(std::stoi(cast.substr(at + 1, 4), nullptr, 16)));
                    at += 4;
                    continue;
                }
            }
            bytes.push_back(cast[at]);
        }
    }
    return bytes;
}

TEST(Pictures, AGifAPngAndACastReadBackByOthers) {
    ScratchDirectory scratch;
    WriteFile(scratch.Path() + "/FilesToLoad.lua", kGame);
    WriteFile(scratch.Path() + "/known.rec", KnownRun());
    const std::string said = RunCommand("cd '" + scratch.Path() + "' && " + GridhostProgram() +
                                        " --replay known.rec --headless --gif run.gif --png run.png"
                                        " --cast run.cast 2>&1; echo status=$?");
    ASSERT_NE(said.find("status=0"), std::string::npos) << said;

    const std::string read = RunCommand(std::string(GRIDHOST_DEBIAN_PYTHON) + " '" + GRIDHOST_SOURCE_DIR +
                                        "/tests/end_to_end/read_pictures.py' '" + scratch.Path() + "/run.gif' '" +
                                        scratch.Path() + "/run.png' '" + scratch.Path() + "/run.cast' 2>&1");
    const char* const facts[] = {
        "gif size 640 325\n",
        // Four pictures: the draw at 73 ms showed what the one at 40 did.
        "gif frames 4\n",
        "gif loop 0\n",
        ("gif palette 000000 000080 008000 008080 800000 800080 808000 c0c0c0 808080 0000ff 00ff00 00ffff "
         "ff0000 ff00ff ffff00 ffffff\n"),
        // The five-second pause is two, the last picture stays a second.
        "gif durations 40 2000 100 1000\n",
        "png header 640 325 depth 4 colour type 3\n",
        "png palette 16\n",
        "png chunks IHDR PLTE IDAT IEND\n",
        "png rows 325\n",
        "last gif frame is the png True\n",
        "bottom right ff0000\n",
        "cast version 2 size 80 25\n",
        // In the terminal's order: red, blue, bright red, bright blue.
        "cast palette 16 #800000 #000080 #ff0000 #0000ff\n",
        "cast events 4 kinds o\n",
        "cast times 0.000 0.040 5.073 5.173\n",
    };
    for (const char* fact : facts) {
        EXPECT_NE(read.find(fact), std::string::npos) << fact << "in:\n" << read;
    }

    // The cast's bytes, in a terminal emulator, show the last picture.
    EmulatedScreen terminal(80, 25);
    terminal.Feed(CastOutput(ReadFile(scratch.Path() + "/run.cast")));
    EXPECT_EQ(terminal.Cell(0, 0).chars[0], static_cast<std::uint32_t>('U'));
    EXPECT_EQ(terminal.Cell(1, 0).chars[0], static_cast<std::uint32_t>('5'));
    const VTermScreenCell corner = terminal.Cell(79, 24);
    // A full block is written as a blank in its colour.
    EXPECT_TRUE(corner.chars[0] == 0x2588 || (corner.chars[0] == ' ' && VTERM_COLOR_IS_INDEXED(&corner.bg) &&
                                              corner.bg.indexed.idx == TerminalColour(12)));
}

}  // namespace
