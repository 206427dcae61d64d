/*
 * Formats a recording as lines of text and keeps nothing between calls. The caller puts the one
 * line of CastHeader first and then a CastOutput line for each event; both end in a newline. Hex
 * and AnsiColor supply the header's theme, Quoted the event's data.
 */
#include "picture/asciicast_writer.h"

#include <cstdio>

#include "picture/console_palette.h"

namespace {

std::string Hex(const PaletteColor& color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
    return text;
}

// A theme's palette is in the terminal's order (bit 0 red, bit 2 blue), the
// console's has them the other way round.
const PaletteColor& AnsiColor(int ansi) {
    // Swaps bits 0 and 2 and keeps bits 1 and 3: 1 (red) becomes 4, 3 (yellow) becomes 6, 9
    // becomes 12.
    const int console = ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) | (ansi & 8);
    return kConsolePalette[console];
}

// `text` as a JSON string, quotes included: UTF-8 as it is, control
// characters as escapes.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Compared unsigned: where char is signed, the bytes of a UTF-8 character are negative and
        // would pass for control characters.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace

std::string CastHeader(int width, int height, double idleLimitSeconds) {
    std::string palette;
    for (int ansi = 0; ansi < 16; ++ansi) {
        palette += (ansi == 0 ? "" : ":") + Hex(AnsiColor(ansi));
    }
    char limit[32];
    // Three significant digits without trailing zeros: 2.0 gives "2", 1.2345 gives "1.23".
    std::snprintf(limit, sizeof limit, "%.3g", idleLimitSeconds);
    return "{\"version\": 2, \"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
           ", \"idle_time_limit\": " + limit + ", \"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": {\"fg\": \"" +
           Hex(kConsolePalette[7]) + "\", \"bg\": \"" + Hex(kConsolePalette[0]) + "\", \"palette\": \"" + palette +
           "\"}}\n";
}

std::string CastOutput(double seconds, const std::string& bytes) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    return std::string("[") + time + ", \"o\", " + Quoted(bytes) + "]\n";
}
