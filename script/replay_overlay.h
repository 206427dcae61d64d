// What a replayed run writes goes to a scratch folder of its own, never to
// the game's folder: the run meets the files as its recording did (what it
// wrote reads back as it wrote it; everything else is the game's folder as
// it is), and the player's saves stay as they are, so that the same
// recording checks again. The scratch folder holds one file per path the
// run wrote, by number, and goes at the run's end, whichever way it ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>

struct lua_State;

class ReplayOverlay {
public:
    // Makes the scratch folder, for the game in the current folder.
    ReplayOverlay();
    // Removes the scratch folder and what is in it.
    ~ReplayOverlay();
    ReplayOverlay(const ReplayOverlay&) = delete;
    ReplayOverlay& operator=(const ReplayOverlay&) = delete;

    // Empty once the scratch folder is made; otherwise why not.
    const std::string& Problem() const { return problem; }

    // Where a read of `given` finds the file: in the game's folder, in the
    // copy the run wrote (its path into `copy`), or nowhere (the run
    // removed it).
    enum class Place { Folder, Copy, Gone };
    Place Where(const char* given, char* copy, std::size_t size) const;
    // Before `given` is opened in `mode`, which writes: the copy to open in
    // its place (the folder's file copied there first, for a mode that
    // keeps what was there). 0, or the error the system would have given.
    int Write(const char* given, const char* mode, char* copy, std::size_t size);
    // os.remove and os.rename, on the copies: 0, or the system's error.
    int Remove(const char* given);
    int Rename(const char* from, const char* to);
    // The path whose bytes a read of `given` gets; empty when it gets none.
    std::string ReadPath(const char* given) const;

    // Removes the copies and the scratch folder now. It makes only the
    // system's own calls, so a signal handler may call it.
    void RemoveNow();

private:
    std::string Key(const char* given) const;
    std::string CopyPath(int number) const;
    bool CopyOut(const char* given, int number) const;
    void Forget(const std::string& key);

    std::string folder;   // the game's, absolute
    std::string scratch;  // the scratch folder
    std::string problem;
    // For each path written, by its absolute normal form: its copy's
    // number, or 0 when the run removed it.
    std::map<std::string, int> entries;
    int numbered = 0;
    // The scratch folder's path and a '/', numbers written after it:
    // all that RemoveNow reads.
    char removal[4096];
    std::size_t removalLength = 0;
    std::atomic<int> made{0};
    std::atomic<bool> removed{true};
};

// From now on io.open (in a mode that writes, and any read of a file the
// run wrote or removed), io.output, io.input and io.lines with a name,
// os.remove, os.rename, dofile, loadfile and LoadFile act on `overlay`.
// Run after InstallScriptEnvironment and before the run's tape wraps the
// same functions, outside any protected call.
void OverlayWrites(lua_State* L, ReplayOverlay* overlay);

// The scratch folder of the replay under way removed now, for a control
// event or a signal that ends the process; nothing without one.
void RemoveReplayScratchNow();
