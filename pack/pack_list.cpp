/*
 * Cuts the text at newlines and turns each line that says something into an entry, in the text's
 * order.
 */
#include "pack/pack_list.h"

#include "pack/name_text.h"

std::vector<PackListEntry> ParsePackList(const std::string& text) {
    std::vector<PackListEntry> entries;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        // Counted before any skip, so that numbers match the file's own lines.
        ++number;
        std::string entry = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty() || entry[0] == '#') {
            continue;
        }
        const bool leave = entry[0] == '-';
        if (leave) {
            // "- lib" gives "lib"; a lone "-" gives an empty path.
            entry = Trimmed(entry.substr(1));
        }
        entries.push_back({number, leave, entry});
    }
    return entries;
}
