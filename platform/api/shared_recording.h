// The run kept in a recording, handed to the page that shows it when the
// page asks (its control that keeps the run): in a browser the program's
// thread copies what is kept so far where the page reads it. Elsewhere
// nobody asks.
#pragma once

#include <string>

#if defined(__EMSCRIPTEN__)
// Whether the page asked; cheap, read once a pass.
bool RecordingWanted();
// Hands the page `bytes`, a recording as it stands.
void ShareRecording(const std::string& bytes);
#else
inline bool RecordingWanted() {
    return false;
}
inline void ShareRecording(const std::string&) {}
#endif
