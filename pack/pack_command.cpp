/*
 * Runs one pack request from the choice of files to the finished site or zip. RunPack has the
 * files chosen and GameInfo.txt read first, since the output's default name needs both the real
 * folder and the game's name. It then settles where to write, finds the program to pack with and
 * checks the recording, so that a refusal on any of these comes before the report and before the
 * writers are called. Failures go through Fail, whose 1 is the exit status.
 */
#include "pack/pack_command.h"

#include <algorithm>
#include <cstdio>

#include "app/program_facts.h"
#include "pack/name_text.h"
#include "pack/pack_site.h"
#include "record/recording_format.h"
#include "pack/paths.h"
#include "platform/api/file_tree.h"
#include "platform/api/module_file_name.h"

namespace {

// Only Windows takes '\' for a separator; elsewhere it may be part of a name, so it stays as it
// is.
std::string Forward(std::string path) {
#if defined(_WIN32)
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// Declared early because Fail escapes its line with it.
std::string Shown(const std::string& name);

int Fail(const std::string& line) {
    std::fprintf(stderr, "gridhost: %s\n", Shown(line).c_str());
    return 1;
}

std::string ProgramPath() {
    char path[4096];
    // A path too long for the buffer is cut and its length comes back as the buffer's size, so
    // that counts as failure too. The empty result tells InstalledTemplate that the place is
    // unknown.
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length == 0 || length >= sizeof path ? std::string() : Forward(std::string(path, length));
}

// Where the installed program keeps what it packs: beside gridhost.exe on
// Windows, which is itself the Windows program; under share/gridhost of
// the prefix elsewhere.
std::string InstalledTemplate(const std::string& kind) {
    const std::string program = ProgramPath();
    if (program.empty()) {
        return "";
    }
#if defined(_WIN32)
    // For "web" the result is a folder, for Windows the program file itself; RunPack's test for
    // the template relies on that difference.
    return kind == "web" ? ParentPath(program) + "/web" : program;
#else
    const std::string data = JoinPath(ParentPath(program), kDataFromProgram);
    return kind == "web" ? data + "/web" : data + "/windows/gridhost.exe";
#endif
}

std::string Absolute(const std::string& path) {
    // An absolute `path` stands by itself, as JoinPath then ignores the current folder; "." and
    // ".." are folded away as well.
    return JoinPath(Forward(CurrentFolder()), Forward(path));
}

// The path as the system resolves it, as far as it exists.
std::string Resolved(const std::string& path) {
    std::string real;
    if (RealPath(path, real)) {
        return real;
    }
    // The output usually does not exist yet, so the nearest parent that does is resolved and the
    // remaining names are put back behind it. If /g is a link to /data/g, /g/new/site becomes
    // /data/g/new/site. The recursion ends at "/" or ".", which are their own parents.
    const std::string parent = ParentPath(path);
    return parent == path ? path : JoinPath(Resolved(parent), BaseName(path));
}

bool ReadGameInfo(const std::string& folder, GameInfo& info) {
    std::string text;
    if (KindOf(folder + "/" + kGameInfoName) == EntryKind::Other) {
        return true;
    }
    if (!ReadRegularFile(folder + "/" + kGameInfoName, text)) {
        Fail(std::string(kGameInfoName) + " is not a regular file");
        return false;
    }
    info = ParseGameInfo(text);
    // Each problem gets its own line before the pack stops, while an unknown key is only mentioned
    // on standard output and stops nothing.
    for (const std::string& problem : info.problems) {
        Fail(problem);
    }
    for (const std::string& key : info.unknown) {
        std::printf("%s is not a key this gridhost knows; it leaves the line alone\n", key.c_str());
    }
    return info.problems.empty();
}

// A name as the report shows it: what is no printable UTF-8 (a control
// character, a stray byte) as \xNN, so that no name reaches the terminal
// as a command to it.
std::string Shown(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = PrintableSequence(name, i);
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A backslash is doubled so that a name holding the four characters \x1b reads differently
        // from one holding the byte 0x1b.
        if (c == '\\') {
            shown += "\\\\";
            ++i;
        } else if (length == 0) {
            // Just one byte is passed over, so what follows a bad lead byte is judged afresh. The
            // control character c2 9b comes out as \xc2\x9b: its first byte fails as a C1 code,
            // its second as a stray byte.
            shown += std::string("\\x") + digits[c >> 4] + digits[c & 15];
            ++i;
        } else {
            shown += name.substr(i, length);
            i += length;
        }
    }
    return shown;
}

void Report(const GameChoice& choice) {
    for (const std::string& note : choice.notes) {
        std::printf("%s\n", note.c_str());
    }
    std::size_t bytes = 0;
    for (const PackedFile& file : choice.files) {
        std::string data;
        // The files are read whole here merely to add up their sizes.
        ReadRegularFile(file.source, data);
        bytes += data.size();
        std::printf("packs %s%s\n", Shown(file.place).c_str(), file.outside ? " (outside the folder, listed in FilesToPack.txt)" : "");
    }
    for (const auto& skipped : choice.skipped) {
        std::printf("leaves out %s: %s\n", Shown(skipped.first).c_str(), Shown(skipped.second).c_str());
    }
    for (const auto& suggestion : choice.suggestions) {
        std::printf("suggests %s: %s\n", Shown(suggestion.first).c_str(), Shown(suggestion.second).c_str());
    }
    // The string made for the folder's name lives until printf returns, so its c_str() may be
    // passed on.
    std::printf("%zu files, %zu bytes; the game's folder is %s\n", choice.files.size(), bytes,
                choice.folderInPackage == "." ? "the package's top" : (choice.folderInPackage + "/ in the package").c_str());
}

}  // namespace

int RunPack(const PackRequest& request) {
    PackedGame game;
    std::string error;
    if (!ChooseGameFiles(Forward(request.gameDir), game.choice, error)) {
        return Fail(error);
    }
    if (!ReadGameInfo(game.choice.folder, game.info)) {
        return 1;
    }
    game.name = game.info.name.empty() ? BaseName(game.choice.folder) : game.info.name;
    // Every kind but "web" takes the Windows way from here on, so `kind` must have been checked by
    // the caller.
    const bool web = request.kind == "web";
    const std::string out = Absolute(request.out.empty() ? game.name + (web ? "-web" : "-windows-x86_64.zip")
                                                        : request.out);
    // Both names are tested, whether or not a zip is asked for. They are resolved first because
    // the game's folder is a real path: an output reached through a link would otherwise look as
    // if it lay elsewhere.
    for (const std::string& written : {out, out + ".zip"}) {
        if (IsInside(Resolved(written), game.choice.folder)) {
            return Fail(written + " lies inside the game's folder, whose next package would hold it: "
                        "name a place outside " + game.choice.folder);
        }
    }
    std::string templates = request.templates.empty() ? InstalledTemplate(request.kind) : Absolute(request.templates);
    // --templates names a folder in both cases, but WriteWindowsZip wants the program's file;
    // InstalledTemplate already gives that file.
    if (!request.templates.empty() && !web) {
        templates += "/gridhost.exe";
    }
    // For a site, gridhost.wasm stands for the whole template folder; the other files in it are
    // not looked for here.
    if (KindOf(web ? templates + "/gridhost.wasm" : templates) != EntryKind::File) {
        return Fail(std::string(web ? "the web program" : "the Windows program, gridhost.exe,") + " is not at " +
                    templates + (request.templates.empty()
                                     ? ", where it is installed with gridhost: install gridhost's package, or "
                                       "build it and name its folder with --templates DIR"
                                     : ""));
    }
    std::string attract;
    if (!request.attract.empty()) {
        if (!ReadRegularFile(Absolute(request.attract), attract)) {
            return Fail("cannot read the recording " + request.attract);
        }
        // compare takes at most as many bytes as the recording has, so one shorter than the magic,
        // even an empty one, differs and is refused.
        if (attract.compare(0, sizeof recording::kMagic, reinterpret_cast<const char*>(recording::kMagic),
                            sizeof recording::kMagic) != 0) {
            return Fail(request.attract + " is not a gridhost recording");
        }
    }
    Report(game.choice);
    // Standard output may be buffered when it is no terminal; flushing puts the report ahead of an
    // error line from the writers below.
    std::fflush(stdout);
    if (web) {
        SiteOptions options;
        options.trace = request.trace;
        options.lowPower = request.lowPower;
        options.attract = attract;
        if (!WriteWebSite(game, templates, out, request.zip, options, error)) {
            return Fail(error);
        }
        std::printf("%s plays %s: serve the folder over HTTP(S), or upload it\n", out.c_str(),
                    game.choice.folder.c_str());
        if (request.zip) {
            std::printf("%s.zip holds the same site, index.html at its top\n", out.c_str());
        }
    } else {
        if (!WriteWindowsZip(game, templates, out, error)) {
            return Fail(error);
        }
        std::printf("%s holds %s for Windows\n", out.c_str(), game.name.c_str());
    }
    return 0;
}
