// A run with nothing on show (a recording played back for a check): the
// stand-ins then leave the terminal alone, as if there were none, and say
// nothing about it. Told before any console call. The Windows console and
// the page need no telling: the Console shows nothing itself then.
#pragma once

#if defined(_WIN32)
inline void RunScreenless() {}
#else
void RunScreenless();
#endif
