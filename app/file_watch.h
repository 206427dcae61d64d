// Notices saves of a game's files: every ".lua" file under its folder and
// every other file added, by a cheap look at their stamps every tenth of a
// second. A save counts once it is complete: the stamps changed and then
// held still for one more look, so a file caught half written is not run.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/api/file_stamps.h"

class FileWatch {
public:
    // Takes the first look at once: what is there now is no change.
    explicit FileWatch(std::string folder);

    // Watches `path` too, from its stamp now on.
    void Add(const std::string& path);
    // Whether the next look is due.
    bool Due() const;
    // Looks now; true once a save is complete (then the files as they are
    // now become the ones to compare with).
    bool Look();
    // Look, if due.
    bool Poll() { return Due() && Look(); }
    // Pauses until a save is complete or about `milliseconds` have passed.
    bool Wait(int milliseconds);

private:
    using Clock = std::chrono::steady_clock;

    std::vector<StampedFile> Take() const;

    std::string folder;
    std::vector<std::string> added;
    // As last settled, and as last seen while a save is under way.
    std::vector<StampedFile> settled;
    std::vector<StampedFile> changing;
    bool saving;
    Clock::time_point next;
};
