// Notices saves of a game's files: every ".lua" file under its folder and
// every other file added, by a look at their stamps every tenth of a
// second. A save counts once it is complete: the stamps changed and then
// held still for one more look, so a file caught half written is not run.
// Where the system tells of changes (see folder_changes.h) a look is taken
// only after one, or now and then to be sure; and while a game runs, a look
// goes a slice at a time, so that a folder of many files does not hold up
// its frames.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/api/file_stamps.h"
#include "platform/system/folder_changes.h"

class FileWatch {
public:
    // Takes the first look at once: what is there now is no change.
    explicit FileWatch(std::string folder);

    // Watches `path` too, from its stamp now on.
    void Add(const std::string& path);
    // Whether the next look is due.
    bool Due() const;
    // Looks now, whole; true once a save is complete (then the files as
    // they are now become the ones to compare with).
    bool Look();
    // Goes on with the look under way, or begins one if due, for about
    // `budget` at most; true once a save is complete.
    bool Poll(std::chrono::microseconds budget = std::chrono::microseconds(1000));
    // Pauses until a save is complete or about `milliseconds` have passed.
    bool Wait(int milliseconds);

private:
    using Clock = std::chrono::steady_clock;

    // Compares what the walk just found with what came before.
    bool Compare();

    std::vector<std::string> added;
    // As last settled, and as last seen while a save is under way.
    std::vector<StampedFile> settled;
    std::vector<StampedFile> changing;
    bool saving;
    bool walking;  // a look is under way
    Clock::time_point next;
    Clock::time_point lastLook;
    FolderChanges changes;
    LuaFileWalk walk;
};
