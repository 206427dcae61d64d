// What `gridhost --pack` makes of a game whose files are chosen
// (pack/game_files.h): a web site, with its upload zip, or a Windows zip.
#pragma once

#include <string>

#include "app/game_info.h"
#include "pack/game_files.h"

struct PackedGame {
    GameChoice choice;
    GameInfo info;
    // The short name: GameInfo.txt's, else the folder's own name.
    std::string name;
};

// The site in `out`: the web program and the page from `templates`, the
// game's files in game.data with their list in game.js, and with `zip`
// `out`.zip holding the same, index.html at its top. With `trace` the page
// runs the game as --trace does. False with one line in `error`.
bool WriteWebSite(const PackedGame& game, const std::string& templates, const std::string& out, bool zip,
                  bool trace, std::string& error);

// The zip `out`: NAME-windows-x86_64/ holding the game's files at their
// places, `program` (gridhost.exe) as NAME.exe in the game's folder, a
// README.txt on playing it and gridhost's licence.
bool WriteWindowsZip(const PackedGame& game, const std::string& program, const std::string& out,
                     std::string& error);

// Text as a JSON string, safe inside an HTML script too.
std::string JsonString(const std::string& text);
