#include "app/watch_run.h"

#include <cstddef>
#include <cstring>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "console/console.h"
#include "app/file_watch.h"
#include "platform/api/grid_size.h"
#include "platform/api/screen_hold.h"
#include "script/loaded_files.h"

namespace {

enum class RunEnd { Ended, Saved };

const char kWaitingText[] = " Waiting for a save to run the game again.  Ctrl+C ends watching.";
// Black on gray.
constexpr WORD kWaitingAttribute = 0x70;

// Files loaded since the last call join the watch.
void WatchLoaded(FileWatch& watch, ScriptHost& scriptHost, std::size_t& known) {
    if (scriptHost.state == nullptr) {
        return;
    }
    for (const std::string& path : LoadedFiles(scriptHost.state, known)) {
        watch.Add(path);
        ++known;
    }
}

// The picture on show copied to the back buffer; returns its last row.
Cell* PictureOnShow(Console& console) {
    ScreenBuffer& back = *console.back;
    const ScreenBuffer& front = *console.front;
    const std::int32_t count = back.width * back.height;
    for (std::int32_t i = 0; i < count; ++i) {
        back.cells[i] = front.cells[i];
    }
    return back.cells + (back.height - 1) * back.width;
}

// The picture on show, its last row replaced by the word that we wait;
// `lastRow` keeps the row it replaces.
void ShowWaiting(Console& console, Cell* lastRow) {
    Cell* row = PictureOnShow(console);
    const std::int32_t width = console.back->width;
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(kWaitingText));
    for (std::int32_t column = 0; column < width; ++column) {
        lastRow[column] = row[column];
        row[column].Char.UnicodeChar =
            column < length ? static_cast<WCHAR>(kWaitingText[column]) : static_cast<WCHAR>(L' ');
        row[column].Attributes = kWaitingAttribute;
    }
    console.Present();
}

// The picture on show with `lastRow` back in its last row.
void ShowPicture(Console& console, const Cell* lastRow) {
    Cell* row = PictureOnShow(console);
    for (std::int32_t column = 0; column < console.back->width; ++column) {
        row[column] = lastRow[column];
    }
    console.Present();
}

RunEnd RunOnce(FileWatch& watch, const ScriptOptions& options, Pacing pacing) {
    Console console;
    ScriptHost scriptHost(console, options);
    std::size_t known = 0;
    WatchLoaded(watch, scriptHost, known);
    FrameClock clock(kFramesPerSecond);
    if (!scriptHost.stop) {
        // After every Update, a slice of the look at the files at most.
        const bool saved = RunFrameLoop(console, scriptHost, clock, [&] {
            if (!watch.Due()) {
                return false;
            }
            WatchLoaded(watch, scriptHost, known);
            return watch.Poll();
        }, pacing);
        if (saved) {
            return RunEnd::Saved;
        }
    }
    if (!scriptHost.failed) {
        return RunEnd::Ended;
    }
    Cell lastRow[kGridColumns];
    ShowWaiting(console, lastRow);
    // The terminal's keys and signals are still answered while we wait.
    while (!watch.Wait(50)) {
        console.PollInput();
    }
    // The next run starts on the picture as it was: a box its first Draw
    // raises has no word of waiting below it.
    ShowPicture(console, lastRow);
    return RunEnd::Saved;
}

}  // namespace

int RunWatching(const ScriptOptions& options, Pacing pacing) {
    FileWatch watch(".");
    ScreenHold hold;
    while (RunOnce(watch, options, pacing) == RunEnd::Saved) {
    }
    return 0;
}
