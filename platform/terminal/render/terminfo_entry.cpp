#include "platform/terminal/render/terminfo_entry.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The header is six little-endian 16-bit numbers: the magic, then the
// sizes of the names, the booleans, the numbers, the string offsets and
// the string table.
constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumbersMagic = 01036;
constexpr std::size_t kHeaderSize = 12;
// The names and the booleans come first; nothing past them is read.
constexpr std::size_t kMostRead = 4096 + kHeaderSize + 64;

const char kSystemDirectories[] = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";

int Short(const unsigned char* at) {
    const int value = at[0] | (at[1] << 8);
    return value >= 0x8000 ? value - 0x10000 : value;
}

TerminfoFlag FileFlag(const std::string& path, int index) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return TerminfoFlag::Unknown;
    }
    std::vector<unsigned char> bytes(kMostRead);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return EntryFlag(bytes.data(), static_cast<std::size_t>(file.gcount()), index);
}

}  // namespace

TerminfoFlag EntryFlag(const unsigned char* bytes, std::size_t size, int index) {
    if (size < kHeaderSize || index < 0) {
        return TerminfoFlag::Unknown;
    }
    const int magic = Short(bytes);
    const int namesSize = Short(bytes + 2);
    const int booleans = Short(bytes + 4);
    if ((magic != kLegacyMagic && magic != kExtendedNumbersMagic) || namesSize <= 0 || booleans < 0) {
        return TerminfoFlag::Unknown;
    }
    if (index >= booleans) {
        return TerminfoFlag::Unset;  // the entry stops before it: not set
    }
    const std::size_t at = kHeaderSize + static_cast<std::size_t>(namesSize) + static_cast<std::size_t>(index);
    if (at >= size) {
        return TerminfoFlag::Unknown;  // cut short
    }
    // 1 is set; 0 absent and -2 (0xFE) cancelled both leave it unset.
    return bytes[at] == 1 ? TerminfoFlag::Set : TerminfoFlag::Unset;
}

std::string TerminfoSearchPath(const char* terminfo, const char* home, const char* terminfoDirs) {
    std::string path;
    auto add = [&path](const std::string& directory) {
        if (!path.empty()) {
            path += ':';
        }
        path += directory;
    };
    if (terminfo != nullptr && terminfo[0] != '\0') {
        add(terminfo);
    }
    if (home != nullptr && home[0] != '\0') {
        add(std::string(home) + "/.terminfo");
    }
    if (terminfoDirs != nullptr && terminfoDirs[0] != '\0') {
        std::istringstream directories(std::string(terminfoDirs) + ":");
        std::string directory;
        while (std::getline(directories, directory, ':')) {
            add(directory.empty() ? "/usr/share/terminfo" : directory);
        }
    }
    add(kSystemDirectories);
    return path;
}

TerminfoFlag TerminalFlag(const char* term, const std::string& searchPath, int index) {
    // A name is a file's name in the directories, never a path.
    if (term == nullptr || term[0] == '\0' || std::strchr(term, '/') != nullptr || std::strcmp(term, ".") == 0 ||
        std::strcmp(term, "..") == 0) {
        return TerminfoFlag::Unknown;
    }
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    std::istringstream directories(searchPath);
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        if (directory.empty()) {
            continue;
        }
        for (const std::string& letter : {std::string(1, term[0]), std::string(hex)}) {
            const TerminfoFlag flag = FileFlag(directory + "/" + letter + "/" + term, index);
            if (flag != TerminfoFlag::Unknown) {
                return flag;
            }
        }
    }
    return TerminfoFlag::Unknown;
}
