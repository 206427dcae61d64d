// An asciicast, version 2 (the asciinema format): a header line of JSON,
// then one line per output event, [seconds, "o", data]. The header names
// the 16 console colours as its theme, so that players show the game's
// own colours. Pure.
#pragma once

#include <string>

// The header of an 80 x 25 (or `width` x `height`) recording whose pauses
// a player may shorten to `idleLimitSeconds`.
std::string CastHeader(int width, int height, double idleLimitSeconds);
// One output event: `bytes` (UTF-8) written `seconds` into the run.
std::string CastOutput(double seconds, const std::string& bytes);
