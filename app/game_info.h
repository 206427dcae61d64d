// GameInfo.txt, a game's optional word about itself: its title (the page's
// title and footer, the terminal window's title while it plays), its short
// name (of the Windows zip and program, brick.exe), its icon (the page's)
// and whether it runs as --low-power does. Lines of "key = value"; blank lines and lines starting with '#'
// are skipped; a key this program does not know is left for a later one.
// Pure: a function of the file's bytes.
#pragma once

#include <string>
#include <vector>

constexpr char kGameInfoName[] = "GameInfo.txt";

struct GameInfo {
    // Printable text, at most kTitleLength bytes; empty when not given.
    std::string title;
    // Letters, digits, '.', '_' and '-', starting with a letter or digit.
    std::string name;
    // A path in the game's folder, of a .png, .ico, .svg or .gif file.
    std::string icon;
    // "low-power = yes": the frame loop waits between its passes.
    bool lowPower = false;
    // "GameInfo.txt:LINE: what is wrong", for each line not taken.
    std::vector<std::string> problems;
    // Keys not known here, "GameInfo.txt:LINE: key".
    std::vector<std::string> unknown;
};

constexpr std::size_t kTitleLength = 80;
constexpr std::size_t kNameLength = 40;

GameInfo ParseGameInfo(const std::string& text);

// Whether `name` would do as a short name.
bool IsShortName(const std::string& name);
