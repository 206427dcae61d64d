/*
 * Builds a zip in memory with the game's files, the program under the game's name, a readme and a
 * licence text, all below one top folder, and writes it to `out` as the last step. A failure to
 * read an input, a clash of names or too large an archive returns before that step, with the
 * reason in `error` and `out` not yet touched. The readme's name depends on the game's files, so
 * it is added after them.
 */
#include <vector>

#include "pack/pack_site.h"
#include "pack/pack_texts.h"
#include "pack/paths.h"
#include "pack/zip_writer.h"
#include "platform/api/file_tree.h"

namespace {

// Windows line ends, for Notepad.
std::string WindowsText(const std::string& text) {
    // Expects bare '\n' ends: a "\r\n" in `text` would come out as "\r\r\n".
    std::string lines;
    for (char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, or the loop would never end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Backslashed(std::string path) {
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

}  // namespace

bool WriteWindowsZip(const PackedGame& game, const std::string& program, const std::string& out,
                     std::string& error) {
    std::string programBytes;
    if (!ReadRegularFile(program, programBytes)) {
        // A path that cannot be read directly is tried once more as RealPath resolves it, before
        // the program counts as missing.
        std::string real;
        if (!RealPath(program, real) || !ReadRegularFile(real, programBytes)) {
            error = "the Windows program is not at " + program;
            return false;
        }
    }
    const std::string top = game.name + "-windows-x86_64/";
    const std::string folder = game.choice.folderInPackage;
    const std::string executable = (game.info.name.empty() ? std::string("gridhost") : game.info.name) + ".exe";
    // Made normal so that it can be compared with the package paths below: the folder "." and
    // "game.exe" give "game.exe", not "./game.exe".
    const std::string programPlace = NormalPath(folder + "/" + executable);
    std::string readmePlace = "README.txt";
    ZipWriter writer;
    for (const PackedFile& file : game.choice.files) {
        std::string bytes;
        if (!ReadRegularFile(file.source, bytes)) {
            error = file.place + " changed while it was packed";
            return false;
        }
        if (file.packagePath == programPlace) {
            error = "the game's folder holds " + executable + ", where the program goes";
            return false;
        }
        // The game's own README.txt keeps its name and the written one gives way.
        if (file.packagePath == readmePlace) {
            readmePlace = "README-gridhost.txt";
        }
        writer.Add(top + file.packagePath, bytes);
    }
    // A double-click on the program plays the game: Explorer starts a
    // program in its own folder.
    writer.Add(top + programPlace, programBytes);
    const std::string where = folder == "." ? "this folder" : "the folder " + Backslashed(folder);
    std::string readme = Replaced(kWindowsGameReadme, "@GAME@", game.info.title.empty() ? game.name : game.info.title);
    readme = Replaced(Replaced(readme, "@WHERE@", where), "@PROGRAM@", executable);
    writer.Add(top + readmePlace, WindowsText(readme));
    // Named apart from any licence of the game's own.
    writer.Add(top + "LICENSE-gridhost.txt", WindowsText(kGridhostLicence));
    std::string archive;
    if (!writer.Finish(archive)) {
        error = "the game is too large for a zip";
        return false;
    }
    // A parent of "." needs no making; other folders are made first, and a failure there skips the
    // write.
    const std::string parent = ParentPath(out);
    return (parent == "." || MakeFolders(parent, error)) && WriteWholeFile(out, archive, error);
}
