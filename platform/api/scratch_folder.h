// A private folder for files that must not outlive the run: made fresh
// below the system's temporary folder (TMPDIR, else /tmp; on Windows the
// folder GetTempPath names), and emptied by calls that a signal handler
// may make, so that even a run ended by a signal takes it away.
#pragma once

#include <string>

// Makes the folder, readable only by its owner; false with the reason.
bool MakeScratchFolder(std::string& path, std::string& reason);

// Remove a file, and an empty folder; nothing but the system's own calls
// (unlink and rmdir, or their Windows counterparts).
void RemoveFileNow(const char* path);
void RemoveFolderNow(const char* path);
