// gridhost --pack web|windows GAME_DIR [OUT]: a game made into a web site
// (with --zip, its upload zip too) or a Windows zip, from the installed
// program alone: the web program and gridhost.exe lie beside it.
#pragma once

#include <string>

struct PackRequest {
    // "web" or "windows".
    std::string kind;
    std::string gameDir;
    // The site's folder or the zip's path; empty for NAME-web or
    // NAME-windows-x86_64.zip in the current folder.
    std::string out;
    bool zip = false;
    // The site runs the game as --trace and as --low-power do.
    bool trace = false;
    bool lowPower = false;
    // Where the web program, or gridhost.exe, lies; empty for where it is
    // installed beside this program.
    std::string templates;
    // A recording of the game that the site plays when it is opened (its
    // attract mode); empty for none.
    std::string attract;
};

// Prints what is packed, and why anything is not; returns the exit
// status: 0, or 1 after one line on standard error naming what failed.
int RunPack(const PackRequest& request);
