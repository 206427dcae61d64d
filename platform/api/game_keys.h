// What a game that reads the whole keyboard (it required the gridhost
// module) tells the platform, which by default delivers only what the
// console's four flags and cursor need. The Windows console reports every
// key as it comes and has no touch screen of its own: there both are
// nothing. Nothing here is input: what the game reads still comes only as
// the console's input records.
#pragma once

#if defined(_WIN32)

inline void ReportEveryKey() {}
inline void OfferTouchKeys(const char*) {}

#else

// From now on every key, its typed text and its release as far as the
// platform can tell (the terminal asks kitty for its text and modifier
// keys; the page keeps the game's keys from the browser).
void ReportEveryKey();
// The keys a touch screen shows as buttons, by name (platform/api/
// key_names.h) and "text" for the phone's keyboard, separated by spaces;
// an empty text shows none but Enter and Escape.
void OfferTouchKeys(const char* names);

#endif
