// What `gridhost --pack` makes of a game whose files are chosen
// (pack/game_files.h): a web site, with its upload zip, or a Windows zip.
#pragma once

#include <string>

#include "app/game_info.h"
#include "pack/game_files.h"

// The options the site's program runs the game with.
struct SiteOptions {
    bool trace = false;
    bool lowPower = false;
    // A recording's bytes, or nothing.
    std::string attract;
};

struct PackedGame {
    GameChoice choice;
    GameInfo info;
    // The short name: GameInfo.txt's, else the folder's own name.
    std::string name;
};

// The site in `out`: the web program and the page from `templates`, the
// game's files in game.data with their list in game.js, and with `zip`
// `out`.zip holding the same, index.html at its top. The page runs the
// game with `options`: as --trace and --low-power do, and with an
// `attract` recording (its bytes) played when it is opened. False with one
// line in `error`.
bool WriteWebSite(const PackedGame& game, const std::string& templates, const std::string& out, bool zip,
                  const SiteOptions& options, std::string& error);

// The zip `out`: NAME-windows-x86_64/ holding the game's files at their
// places, `program` (gridhost.exe) as NAME.exe in the game's folder, a
// README.txt on playing it and gridhost's licence.
bool WriteWindowsZip(const PackedGame& game, const std::string& program, const std::string& out,
                     std::string& error);

// Text as a JSON string, safe inside an HTML script too.
std::string JsonString(const std::string& text);
