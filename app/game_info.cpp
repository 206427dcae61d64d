/*
 * Reads the text of GameInfo.txt into a GameInfo, line by line, without failing as a whole.
 * ParseGameInfo splits each line at its first '=' and hands the value to the check for its key. A
 * value that passes is stored; one that does not adds a numbered line to `problems` and leaves the
 * field as it was. So of two valid lines with the same key the later wins, and a bad later one
 * does not undo a good earlier one.
 */
#include "app/game_info.h"

#include <cctype>

#include "pack/name_text.h"

namespace {

// The cast matters: isalnum is undefined for negative values, which bytes above 127 have where
// char is signed.
bool Alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// UTF-8 without control characters: what a title bar and a page show.
bool Printable(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = PrintableSequence(text, i);
        // A length of zero means a sequence that will not do; returning here also keeps the loop
        // from standing still.
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool IconPath(const std::string& path) {
    // Keeps the path relative and written with '/' only; a colon is refused too, which rules out
    // drive letters.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || !Printable(path)) {
        return false;
    }
    // The bound is <= so that a trailing slash is seen: "art/" gives "art", then an empty part at
    // 4, and is refused. Refusing parts that start with '.' rules out "..", "." and hidden files
    // alike.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        end = end == std::string::npos ? path.size() : end;
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part[0] == '.') {
            return false;
        }
        start = end + 1;
    }
    // The ending is lowered only for the comparison: "Icon.PNG" passes and is stored as written.
    const std::size_t dot = path.rfind('.');
    std::string ending = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : ending) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending == "png" || ending == "ico" || ending == "svg" || ending == "gif";
}

}  // namespace

bool IsShortName(const std::string& name) {
    // The test for empty must come before name[0] is looked at.
    if (name.empty() || name.size() > kNameLength || !Alnum(name[0])) {
        return false;
    }
    for (char c : name) {
        if (!Alnum(c) && c != '.' && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

GameInfo ParseGameInfo(const std::string& text) {
    GameInfo info;
    int number = 0;
    std::size_t start = 0;
    // A byte order mark, as some editors save one.
    if (text.compare(0, 3, "\xef\xbb\xbf") == 0) {
        start = 3;
    }
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        // Counted before blank lines and comments are skipped, so the numbers match those an
        // editor shows.
        ++number;
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string where = std::string(kGameInfoName) + ":" + std::to_string(number) + ": ";
        // Only the first '=' splits, so "title = a=b" has the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            info.problems.push_back(where + "not \"key = value\"");
            continue;
        }
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (key == "title") {
            // The length is in bytes, so letters that take several bytes in UTF-8 use up the limit
            // sooner. An empty title is a problem, though leaving the line out is not.
            if (value.empty() || value.size() > kTitleLength || !Printable(value)) {
                info.problems.push_back(where + "the title must be printable text of 1 to " +
                                        std::to_string(kTitleLength) + " bytes");
            } else {
                info.title = value;
            }
        } else if (key == "name") {
            if (!IsShortName(value)) {
                info.problems.push_back(where + "the name must be 1 to " + std::to_string(kNameLength) +
                                        " letters, digits, '.', '_' or '-', starting with a letter or digit");
            } else {
                info.name = value;
            }
        } else if (key == "icon") {
            if (!IconPath(value)) {
                info.problems.push_back(where +
                                        "the icon must be a .png, .ico, .svg or .gif file in the game's folder, "
                                        "named by its path there");
            } else {
                info.icon = value;
            }
        } else if (key == "low-power") {
            if (value != "yes" && value != "no") {
                info.problems.push_back(where + "low-power is yes or no");
            } else {
                info.lowPower = value == "yes";
            }
        } else {
            // Kept apart from `problems`, so a caller can treat an unknown key differently from a
            // wrong value.
            info.unknown.push_back(where + key);
        }
    }
    return info;
}
