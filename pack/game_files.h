// Which files of a game a package holds, as the guide's "Packing a game"
// tells authors:
// - the regular files of the game's folder and its subfolders, but not
//   hidden ones (a name starting with "."), not FilesToPack.txt, not those
//   whose names not every system can hold, and not the files the game
//   writes: a literal name the scripts open for writing (or give to
//   os.rename, os.remove, io.output), and every file gridhost noted the
//   game writing when it ran here (script/written_files.h). Those are the
//   player's, made at run time;
// - a link only when it ends on a regular file inside the folder; never a
//   link that leaves it, nor a FIFO, a device or a socket;
// - what FilesToPack.txt says: a file outside the folder, packed at that
//   path (../common/ui.lua), but only from below the folder that holds the
//   game's folder, through no hidden name and never from /proc, /sys or
//   /dev; a file of the folder left out above, packed all the same; and
//   "-PATH" leaves a file or a folder out.
// Nothing else is read: a path a script names is only looked up, to
// suggest the list entries it lacks.
#pragma once

#include <map>
#include <string>
#include <vector>

struct PackedFile {
    // Relative to the game's folder: "lib/board.lua", "../common/ui.lua".
    std::string place;
    // Where its bytes are read from (a link inside the folder: its target).
    std::string source;
    // Where it lies in the package, below `root`.
    std::string packagePath;
    bool outside = false;
};

struct GameChoice {
    // The game's folder, absolute and real.
    std::string folder;
    // Inside files by place, then the listed outside ones in the list's order.
    std::vector<PackedFile> files;
    std::map<std::string, std::string> skipped;      // place -> why it is left out
    std::map<std::string, std::string> suggestions;  // a path a script names -> why
    std::vector<std::string> notes;                  // said before the rest
    // The package holds the folders below `root`; the game's folder is
    // `folderInPackage` there ("." for the package's top).
    std::string root;
    std::string folderInPackage;
};

// Chooses the files of the game in `folder`; false with one line in
// `error`, naming the list's entry where one is at fault.
bool ChooseGameFiles(const std::string& folder, GameChoice& choice, std::string& error);

// Whether every system a package goes to can hold a file of this name:
// UTF-8, no control character, none of \ : * ? " < > |, no trailing dot or
// space, and no name Windows keeps for a device (CON, NUL, COM1...).
bool IsPortableName(const std::string& name);
