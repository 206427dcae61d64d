/*
 * Decides which files of a game's folder go into a package and under which path each one lands
 * there. ChooseGameFiles checks the folder, then drives a Chooser through fixed steps that share
 * one map of inside files: the walk fills it, the pack list adds to it, scripts and the record of
 * written files take from it, and the list's "-" lines take from it last. Files outside the folder
 * come in through the list alone. What was left out, and why, is reported in the GameChoice; once
 * the walk has begun, only the list can make the choice fail.
 */
#include "pack/game_files.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "pack/name_text.h"
#include "pack/pack_list.h"
#include "pack/paths.h"
#include "pack/script_paths.h"
#include "platform/api/file_tree.h"
#include "script/written_files.h"

namespace {

const char kStartFile[] = "FilesToLoad.lua";

// Looks at one name, not a path, so callers test a path part by part.
bool Hidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// The match is case-sensitive, and the bare name ".lua" is too short to count.
bool EndsInLua(const std::string& place) {
    return place.size() > 4 && place.compare(place.size() - 4, 4, ".lua") == 0;
}

// Where no package may take a file from, whatever the list says.
bool SystemFolder(const std::string& real) {
#if defined(_WIN32)
    (void)real;
    return false;
#else
    return IsInside(real, "/proc") || IsInside(real, "/sys") || IsInside(real, "/dev");
#endif
}

// Holds the caller's choice and error by reference, so both must outlive it. The steps work on the
// private sets below; `choice.files` is filled only by Place.
class Chooser {
public:
    Chooser(GameChoice& choice, std::string& error) : choice(choice), error(error) {}

    void Walk(const std::string& path, const std::string& prefix);
    bool ReadList();
    void LookAtScripts();
    void LeaveOutWritten();
    void ApplyLeftOut();
    void Place();

private:
    bool Fail(const std::string& line) {
        error = line;
        return false;
    }
    bool TakeOutside(const PackListEntry& entry, const std::string& where, const std::string& lexical);

    GameChoice& choice;
    std::string& error;
    std::map<std::string, std::string> files;  // inside: place -> source
    std::vector<PackedFile> listed;            // outside, in the list's order
    // Being in here shields a file from LookAtScripts and LeaveOutWritten, but not from
    // ApplyLeftOut.
    std::set<std::string> extra;               // inside places packed because listed
    std::vector<std::string> leftOut;          // places of "-" lines
};

// `prefix` is empty or ends in a slash, so "maps/" and "a.lua" make the place "maps/a.lua". A
// skipped folder gets one entry, with a trailing slash, and the files below it get none.
void Chooser::Walk(const std::string& path, const std::string& prefix) {
    std::vector<FolderEntry> entries;
    // An unreadable folder is noted and the walk goes on with the rest.
    if (!ListFolder(path, entries)) {
        choice.skipped[prefix.empty() ? "./" : prefix] = "a folder that cannot be read";
        return;
    }
    for (const FolderEntry& entry : entries) {
        const std::string full = path + "/" + entry.name;
        const std::string place = prefix + entry.name;
        // `kind` turns a link to a folder into a folder for the label and the choice of branch,
        // while `entry.kind` still says link. That keeps the walk from following it, which could
        // leave the game's folder or go round in a circle for ever.
        EntryKind kind = entry.kind;
        if (kind == EntryKind::Link && KindOf(full) == EntryKind::Folder) {
            kind = EntryKind::Folder;
        }
        const std::string shown = kind == EntryKind::Folder ? place + "/" : place;
        if (Hidden(entry.name)) {
            // ReadList compares this exact word to tell which skipped files a listing may bring
            // back, so the two must change together.
            choice.skipped[shown] = "hidden";
        } else if (!IsPortableName(entry.name)) {
            choice.skipped[shown] = "a name that not every system can hold";
        } else if (kind == EntryKind::Folder) {
            if (entry.kind == EntryKind::Link) {
                choice.skipped[shown] = "a link to a folder";
            } else {
                Walk(full, place + "/");
            }
        } else if (entry.kind == EntryKind::Link) {
            std::string real;
            if (!RealPath(full, real)) {
                choice.skipped[place] = "a link to no regular file";
            } else if (!IsInside(real, choice.folder)) {
                choice.skipped[place] = "a link that leaves the folder";
            } else if (KindOf(real) != EntryKind::File) {
                choice.skipped[place] = "a link to no regular file";
            } else {
                // The link's target becomes the source, while the place keeps the link's own name.
                files[place] = real;
            }
        } else if (entry.kind == EntryKind::File) {
            // The list steers the packing and is not packed; it is not reported as skipped either.
            if (place != kPackListName) {
                files[place] = full;
            }
        } else {
            choice.skipped[place] = entry.what;
        }
    }
}

// Takes one listed file from beside the game's folder, or fails the whole choice with the list's
// line in the message. Both the path as written and the path its links lead to must pass, since a
// plain name can link to somewhere else. For a game in /games/pong the bound is /games, so
// ../common/util.lua is within reach and ../../etc/hosts is not.
bool Chooser::TakeOutside(const PackListEntry& entry, const std::string& where, const std::string& lexical) {
    // Below the folder that holds the game's folder, as the path reads and
    // where its links lead: that is where shared files sit (../common/).
    const std::string bound = ParentPath(choice.folder);
    const std::string beyond = where + ": " + entry.path + " lies outside " + bound +
                               ", the folder that holds the game's folder; a package takes files from there only";
    if (!IsInside(lexical, bound)) {
        return Fail(beyond);
    }
    std::string real;
    std::string bytes;
    if (!RealPath(lexical, real)) {
        return Fail(where + ": " + entry.path + " is not a regular file");
    }
    if (!IsInside(real, bound)) {
        return Fail(where + ": " + entry.path + " leads to " + real + ", outside " + bound +
                    ", the folder that holds the game's folder; a package takes files from there only");
    }
    // A game's folder directly under the root makes the bound the root itself, so these folders
    // need a test of their own, made before the file is read.
    if (SystemFolder(real)) {
        return Fail(where + ": " + entry.path + " is in /proc, /sys or /dev, which no package takes from");
    }
    // Only the parts below the bound are tested: a game that itself sits under a hidden folder can
    // still share files with its neighbours.
    for (const std::string& name : PathParts(RelativePath(lexical, bound))) {
        if (Hidden(name)) {
            return Fail(where + ": " + entry.path + " is hidden, or in a hidden folder, outside the game's folder");
        }
    }
    for (const std::string& name : PathParts(RelativePath(real, bound))) {
        if (Hidden(name)) {
            return Fail(where + ": " + entry.path + " leads to a hidden file, or one in a hidden folder");
        }
    }
    // The bytes are not used; reading them shows now that the file can be read.
    if (!ReadRegularFile(real, bytes)) {
        return Fail(where + ": " + entry.path + " is not a regular file");
    }
    PackedFile file;
    // The place keeps the path as written, such as ../common/util.lua, because scripts ask for it
    // by that path; the source is where its links end.
    file.place = RelativePath(lexical, choice.folder);
    file.source = real;
    file.outside = true;
    // A place listed twice is packed once.
    if (std::none_of(listed.begin(), listed.end(), [&](const PackedFile& one) { return one.place == file.place; })) {
        listed.push_back(file);
    }
    return true;
}

bool Chooser::ReadList() {
    std::vector<FolderEntry> entries;
    ListFolder(choice.folder, entries);
    // Looking for the name in the folder tells a missing list, which is fine, from one that is
    // there but cannot be read, which is an error.
    if (std::none_of(entries.begin(), entries.end(),
                     [](const FolderEntry& entry) { return entry.name == kPackListName; })) {
        return true;
    }
    std::string text;
    if (!ReadRegularFile(choice.folder + "/" + kPackListName, text)) {
        return Fail(std::string(kPackListName) + " is not a regular file");
    }
    for (const PackListEntry& entry : ParsePackList(text)) {
        const std::string where = std::string(kPackListName) + ":" + std::to_string(entry.line);
        if (IsAbsolutePath(entry.path)) {
            return Fail(where + ": " + entry.path +
                        " is an absolute path; a package holds only paths relative to the game's folder");
        }
        const std::string lexical = JoinPath(choice.folder, entry.path);
        const std::string place = RelativePath(lexical, choice.folder);
        // "-" lines are only collected here and applied after everything else, so their position
        // in the list makes no difference. The folder itself is refused, as that would leave out
        // the whole game.
        if (entry.leave) {
            if (!IsInside(lexical, choice.folder) || place == ".") {
                return Fail(where + ": -" + entry.path + " is not inside the game's folder");
            }
            leftOut.push_back(place);
        } else if (IsInside(lexical, choice.folder)) {
            // A hidden file, or one in a hidden folder, is packed when
            // listed; a link still may not leave the folder.
            std::string real;
            std::string bytes;
            const auto skipped = choice.skipped.find(place);
            // No entry counts as hidden too: for a listed ".data/a.txt" the walk noted only
            // ".data/". With any other reason noted for this very place, the listing does not
            // override it.
            const bool onlyHidden = skipped == choice.skipped.end() || skipped->second == "hidden";
            if (files.count(place) == 0 && onlyHidden && place != kPackListName && RealPath(lexical, real) &&
                IsInside(real, choice.folder) && ReadRegularFile(real, bytes)) {
                choice.skipped.erase(place);
                files[place] = real;
            }
            // Naming a folder ends here as well, since `files` holds single files.
            if (files.count(place) == 0) {
                const auto why = choice.skipped.find(place);
                return Fail(where + ": " + entry.path + " cannot be packed (" +
                            (why == choice.skipped.end() ? std::string("no such file") : why->second) + ")");
            }
            extra.insert(place);
        } else if (!TakeOutside(entry, where, lexical)) {
            return false;
        }
    }
    return true;
}

// Reads the Lua scripts, inside and listed, for the paths they name. An inside file that a script
// writes is taken out unless it was listed; an outside file that a script reads is not added, only
// suggested.
void Chooser::LookAtScripts() {
    // Gathered into a list of their own because the loop below erases from `files`; a script taken
    // out on the way is still read.
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& file : files) {
        if (EndsInLua(file.first)) {
            scripts.push_back(file);
        }
    }
    for (const PackedFile& file : listed) {
        if (EndsInLua(file.place)) {
            scripts.emplace_back(file.place, file.source);
        }
    }
    std::set<std::string> listedPlaces;
    for (const PackedFile& file : listed) {
        listedPlaces.insert(file.place);
    }
    const std::string bound = ParentPath(choice.folder);
    for (const auto& script : scripts) {
        std::string text;
        ReadRegularFile(script.second, text);
        for (const NamedPath& named : NamedPaths(text)) {
            const std::string where = script.first + ":" + std::to_string(named.line);
            if (IsAbsolutePath(named.path)) {
                choice.suggestions.emplace(named.path, where + " names an absolute path, which no package holds");
                continue;
            }
            // Paths are resolved from the game's folder, even for a script that lies in a
            // subfolder or outside.
            const std::string lexical = JoinPath(choice.folder, named.path);
            const std::string target = RelativePath(lexical, choice.folder);
            if (IsInside(lexical, choice.folder)) {
                if (named.written && files.count(target) != 0 && extra.count(target) == 0) {
                    files.erase(target);
                    choice.skipped[target] = "the scripts write it (" + where + "); list it in " +
                                             std::string(kPackListName) + " to pack it";
                }
            } else if (!named.written && listedPlaces.count(target) == 0 && IsInside(lexical, bound) &&
                       KindOf(lexical) == EntryKind::File) {
                choice.suggestions.emplace(target,
                                           where + " names it; add it to " + std::string(kPackListName) + " to pack it");
            }
        }
    }
}

// Catches files that an earlier run of the game wrote, including those whose names the scripts put
// together as they run and LookAtScripts cannot see.
void Chooser::LeaveOutWritten() {
    std::set<std::string> written;
    for (const std::string& path : ReadWrittenRecord(choice.folder)) {
        written.insert(JoinPath(choice.folder, path));
    }
    if (written.empty()) {
        return;
    }
    const std::string record = WrittenRecordPath(choice.folder);
    for (auto file = files.begin(); file != files.end();) {
        std::string real;
        // Comparing real paths also catches a link whose target the game wrote.
        if (extra.count(file->first) == 0 && RealPath(file->second, real) && written.count(real) != 0) {
            choice.skipped[file->first] = "the game wrote it when it ran here (noted in " + record + "); list it in " +
                                          std::string(kPackListName) + " to pack it";
            file = files.erase(file);
        } else {
            ++file;
        }
    }
}

// Runs after the other removals and heeds no listing, so a "-" line wins over a line that lists
// the same file.
void Chooser::ApplyLeftOut() {
    for (const std::string& place : leftOut) {
        bool any = false;
        for (auto file = files.begin(); file != files.end();) {
            // The added slash makes the match end at a folder's name: "maps" takes out maps/a.lua
            // but leaves maps2/a.lua.
            if (file->first == place || file->first.compare(0, place.size() + 1, place + "/") == 0) {
                choice.skipped[file->first] = std::string("left out by ") + kPackListName;
                file = files.erase(file);
                any = true;
            } else {
                ++file;
            }
        }
        if (!any) {
            // A line that matches nothing leaves a note and does not stop the packing.
            choice.notes.push_back(std::string(kPackListName) + " leaves out " + place +
                                   ", which the folder does not hold");
        }
    }
}

// Below the nearest folder that holds the game's folder and every listed
// file, so that ../ leads where it did.
void Chooser::Place() {
    // With the game in /games/pong and ../common/util.lua listed, the root climbs from /games/pong
    // to /games. The game then goes under pong/ and the shared file under common/. Without outside
    // files the root stays the game's folder.
    std::string root = choice.folder;
    for (const PackedFile& file : listed) {
        const std::string parent = ParentPath(JoinPath(choice.folder, file.place));
        // TakeOutside let in only files below the parent of the game's folder, so this climbs one
        // step at most.
        while (!IsInside(parent, root)) {
            root = ParentPath(root);
        }
    }
    choice.root = root;
    choice.folderInPackage = RelativePath(choice.folder, root);
    for (const auto& file : files) {
        PackedFile packed;
        packed.place = file.first;
        packed.source = file.second;
        choice.files.push_back(packed);
    }
    choice.files.insert(choice.files.end(), listed.begin(), listed.end());
    for (PackedFile& file : choice.files) {
        file.packagePath = RelativePath(JoinPath(choice.folder, file.place), root);
    }
}

}  // namespace

// Judges a single name, so a slash is not among the refused characters. Windows drops a dot or
// space at the end of a name, which would change it on unpacking.
bool IsPortableName(const std::string& name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ' ||
        name.find_first_of("\\:*?\"<>|") != std::string::npos) {
        return false;
    }
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = PrintableSequence(name, i);
        // A length of 0 means that no printable character starts at this byte; otherwise the loop
        // steps over the whole character, not byte by byte.
        if (length == 0) {
            return false;
        }
        i += length;
    }
    // Windows reserves device names whatever their case or extension: "nul.tar.gz" has the stem
    // NUL and is refused, while "console.lua" passes.
    std::string stem = name.substr(0, name.find('.'));
    for (char& c : stem) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kDevices) {
        if (stem == device) {
            return false;
        }
    }
    // The length test lets COM10 through, while COM1 and lpt1.txt are refused.
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
                          stem[3] >= '0' && stem[3] <= '9';
    return !numbered;
}

// Starts from an empty choice. On false, `error` says why and `choice` may be partly filled, so it
// is not to be used.
bool ChooseGameFiles(const std::string& given, GameChoice& choice, std::string& error) {
    choice = GameChoice();
    // The folder is kept as its real path, since the steps compare it with real paths of files; a
    // folder given through a link would otherwise seem to hold none of them.
    if (!RealPath(given, choice.folder) || KindOf(choice.folder) != EntryKind::Folder) {
        error = given + " is not a folder";
        return false;
    }
    if (KindOf(choice.folder + "/" + kStartFile) != EntryKind::File) {
        error = given + " holds no " + std::string(kStartFile);
        return false;
    }
    Chooser chooser(choice, error);
    // The order counts: ReadList consults the reasons the walk noted, the next two steps spare
    // what ReadList marked as listed, and Place needs the final sets to find the root.
    chooser.Walk(choice.folder, "");
    if (!chooser.ReadList()) {
        return false;
    }
    chooser.LookAtScripts();
    chooser.LeaveOutWritten();
    chooser.ApplyLeftOut();
    chooser.Place();
    return true;
}
