/*
 * Works on paths as text, with '/' between names and without asking the file system, so links are
 * not followed. NormalPath builds on RootLength and PathParts and gives the one spelling that
 * IsInside and RelativePath need, as they compare names byte by byte. JoinPath ends in NormalPath,
 * so its result can go straight to them.
 */
#include "pack/paths.h"

namespace {

// The length of the root at the start of `path`: "/" 1, "C:/" 3, else 0.
std::size_t RootLength(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return 1;
    }
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive) {
        // "C:" and "C:x" give 2, a drive without its slash, which NormalPath adds. Drives are
        // recognised on every system.
        return path.size() >= 3 && path[2] == '/' ? 3 : 2;
    }
    return 0;
}

}  // namespace

bool IsAbsolutePath(const std::string& path) {
    return RootLength(path) > 0 || (!path.empty() && path[0] == '\\');
}

// Leaves out the root and empty names: "/a//b/" gives a and b.
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = RootLength(path);
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

std::string NormalPath(const std::string& path) {
    const std::size_t rootLength = RootLength(path);
    std::string root = path.substr(0, rootLength);
    if (root.size() == 2) {
        root += '/';
    }
    std::vector<std::string> kept;
    for (const std::string& part : PathParts(path)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." takes back the name before it. With none left it is kept in a relative path
            // and dropped at a root: "a/../../b" becomes "../b", but "/../b" becomes "/b".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (root.empty()) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string normal = root;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        normal += (i == 0 ? "" : "/") + kept[i];
    }
    return normal.empty() ? "." : normal;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return NormalPath(IsAbsolutePath(name) ? name : folder + "/" + name);
}

// Both paths must be normal and `folder` not empty. The slash added to the prefix keeps /g/game2
// from counting as inside /g/game; a root already ends in one.
bool IsInside(const std::string& path, const std::string& folder) {
    if (path == folder) {
        return true;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// PathParts drops the roots, so both paths must share one. From /p/game to /p/common/ui.lua one
// name is common: "game" gives "..", then the rest follows, "../common/ui.lua".
std::string RelativePath(const std::string& path, const std::string& base) {
    const std::vector<std::string> to = PathParts(path);
    const std::vector<std::string> from = PathParts(base);
    std::size_t common = 0;
    while (common < to.size() && common < from.size() && to[common] == from[common]) {
        ++common;
    }
    std::string relative;
    for (std::size_t i = common; i < from.size(); ++i) {
        relative += relative.empty() ? ".." : "/..";
    }
    for (std::size_t i = common; i < to.size(); ++i) {
        relative += (relative.empty() ? "" : "/") + to[i];
    }
    return relative.empty() ? "." : relative;
}

std::string ParentPath(const std::string& path) {
    const std::size_t rootLength = RootLength(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash < rootLength) {
        // Nothing lies above a root, so "/" is its own parent; a bare name's parent is ".".
        return rootLength > 0 ? NormalPath(path.substr(0, rootLength)) : ".";
    }
    return slash + 1 == rootLength ? path.substr(0, rootLength) : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
