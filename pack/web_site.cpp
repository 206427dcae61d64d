#include <algorithm>
#include <vector>

#include "pack/pack_site.h"
#include "pack/paths.h"
#include "pack/zip_writer.h"
#include "platform/api/file_tree.h"

namespace {

// What the page cannot start without; the template's other files (the
// page's scripts and style) come along whatever they are.
const char* const kWebProgram[] = {"index.html", "gridhost.js", "gridhost.worker.js", "gridhost.wasm",
                                   "gridhost-constants.js"};

// The headers the page needs, for static hosts that read them from a file
// (Netlify, Cloudflare Pages); elsewhere the page's service worker adds them.
const char kHeaders[] =
    "/*\n"
    "  Cross-Origin-Opener-Policy: same-origin\n"
    "  Cross-Origin-Embedder-Policy: require-corp\n";

struct SiteFile {
    std::string name;
    std::string bytes;
};

std::string Lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return text;
}

bool ReadTemplates(const std::string& templates, std::vector<SiteFile>& site, std::string& error) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(templates, entries)) {
        error = "the web program is not at " + templates;
        return false;
    }
    for (const char* needed : kWebProgram) {
        if (std::none_of(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == needed; })) {
            error = "the web program at " + templates + " lacks " + needed;
            return false;
        }
    }
    for (const FolderEntry& entry : entries) {
        SiteFile file{entry.name, ""};
        if (entry.name[0] == '.' || KindOf(templates + "/" + entry.name) != EntryKind::File) {
            continue;
        }
        std::string real;
        if (!RealPath(templates + "/" + entry.name, real) || !ReadRegularFile(real, file.bytes)) {
            error = "cannot read " + templates + "/" + entry.name;
            return false;
        }
        site.push_back(file);
    }
    return true;
}

// game.js: where the game lies in the program's file system (its folder is
// the program's start directory), what it is called and its files, whose
// bytes follow one another in game.data in this order.
std::string GameScript(const PackedGame& game, const std::vector<std::size_t>& sizes, const std::string& icon,
                       const SiteOptions& options) {
    std::string script = "// Written by gridhost --pack web: where the game lies, what it is called, its files.\n";
    script += "window.GridhostGame = {\"directory\": " +
              JsonString(NormalPath("/game/" + game.choice.folderInPackage)) +
              ", \"name\": " + JsonString(game.name);
    if (!game.info.title.empty()) {
        script += ", \"title\": " + JsonString(game.info.title);
    }
    if (!icon.empty()) {
        script += ", \"icon\": " + JsonString(icon);
    }
    if (options.trace) {
        script += ", \"trace\": true";
    }
    if (options.lowPower) {
        script += ", \"lowPower\": true";
    }
    if (!options.attract.empty()) {
        script += ", \"attract\": \"attract.rec\"";
    }
    script += ", \"files\": [";
    for (std::size_t i = 0; i < game.choice.files.size(); ++i) {
        script += (i == 0 ? "\n  [" : ",\n  [") + JsonString(game.choice.files[i].packagePath) + ", " +
                  std::to_string(sizes[i]) + "]";
    }
    return script + "]};\n";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == '&') {
            static const char digits[] = "0123456789abcdef";
            json += "\\u00";
            json += digits[c >> 4];
            json += digits[c & 15];
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

bool WriteWebSite(const PackedGame& game, const std::string& templates, const std::string& out, bool zip,
                  const SiteOptions& options, std::string& error) {
    std::vector<SiteFile> site;
    if (!ReadTemplates(templates, site, error)) {
        return false;
    }
    // The game's files, one after another; game.js lists them.
    SiteFile data{"game.data", ""};
    std::vector<std::size_t> sizes;
    for (const PackedFile& file : game.choice.files) {
        std::string bytes;
        if (!ReadRegularFile(file.source, bytes)) {
            error = file.place + " changed while it was packed";
            return false;
        }
        data.bytes += bytes;
        sizes.push_back(bytes.size());
    }
    std::string icon;
    SiteFile iconFile;
    if (!game.info.icon.empty()) {
        const std::size_t dot = game.info.icon.rfind('.');
        icon = "game-icon" + Lowered(game.info.icon.substr(dot));
        std::string real;
        if (!RealPath(JoinPath(game.choice.folder, game.info.icon), real) || !IsInside(real, game.choice.folder) ||
            !ReadRegularFile(real, iconFile.bytes)) {
            error = std::string(kGameInfoName) + ": the icon " + game.info.icon +
                    " is no regular file in the game's folder";
            return false;
        }
        iconFile.name = icon;
    }
    // What the site holds besides the web program and the page: each file
    // written for this game. A file added to a site joins here, and so goes
    // into its zip too.
    site.push_back({"game.js", GameScript(game, sizes, icon, options)});
    site.push_back(data);
    site.push_back({"_headers", kHeaders});
    if (!icon.empty()) {
        site.push_back(iconFile);
    }
    if (!options.attract.empty()) {
        site.push_back({"attract.rec", options.attract});
    }

    if (!MakeFolders(out, error)) {
        return false;
    }
    for (const SiteFile& file : site) {
        if (!WriteWholeFile(out + "/" + file.name, file.bytes, error)) {
            return false;
        }
    }
    if (zip) {
        std::sort(site.begin(), site.end(), [](const SiteFile& a, const SiteFile& b) { return a.name < b.name; });
        ZipWriter writer;
        for (const SiteFile& file : site) {
            writer.Add(file.name, file.bytes);
        }
        std::string archive;
        if (!writer.Finish(archive)) {
            error = "the site is too large for a zip";
            return false;
        }
        if (!WriteWholeFile(out + ".zip", archive, error)) {
            return false;
        }
    }
    return true;
}
