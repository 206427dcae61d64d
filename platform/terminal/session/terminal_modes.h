// What we change on the terminal while the picture is shown: the modes, as
// one table of rows that each turn one on and off, and the line settings.
// Entering sends the rows' ons in order; leaving and the emergency restore
// send their offs in reverse; resuming after a stop sends the ons again.
#pragma once

#include <string>
#include <termios.h>

// The ons: those of every row with `common`, the kitty keyboard's with
// `kitty`, asking for every key's text too with `everyKey`.
std::string ModesOn(bool common, bool kitty, bool everyKey);
// What asks kitty for every key's text too, once its flags are pushed.
std::string KittyEveryKeyNow();
// The offs of every row, the kitty keyboard's with `kitty`.
std::string ModesOff(bool kitty);

class SessionLog;
// Logs each mode that ModesOn (`on`) or ModesOff sends, in the order sent.
void LogModes(SessionLog& log, bool on, bool common, bool kitty);

// `before` made raw: bytes one by one as typed, no echo, no translation, no
// flow control; the signal keys kept when `signalKeys`, but for the stop
// key, which comes as a byte for the caller to act on.
termios RawSettings(const termios& before, bool signalKeys);
